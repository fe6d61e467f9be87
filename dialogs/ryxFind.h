#pragma once
// Finding an object by name: the stars, the Messier, NGC and IC objects, the planets
// and the Moon, with where each stands now at the observation point.
#include <vector>

#include <QDialog>

#include "core/skycache.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace core {
struct CatalogObject;
}

namespace model {
class ObservationModel;
}

namespace platform {
class Label;
}

class TFrmFind : public QDialog {
    Q_OBJECT
public:
    // Where each object stands now is computed through the observation: its point,
    // clock and options, with the object in place of its rows.
    explicit TFrmFind(model::ObservationModel &model, QWidget *parent = nullptr);

    QLineEdit *E_Find;
    QTreeWidget *L_Found;
    QPushButton *B_Select, *B_Cancel;
    // The selected object added to tonight's observing list, the dialog staying open.
    QPushButton *B_Add;
    QLabel *L_Added; // what was added last
    // A typed LST(0) row that is not its day's value: every altitude and hour angle in
    // the list is off with it.
    platform::Label *L_Lst0Warning;

    // The object chosen when the dialog was accepted, else null.
    const core::CatalogObject *selected() const { return m_selected; }

    // Objects listed at most for one text: the best matches come first.
    static constexpr std::size_t listed = 200;

public slots:
    void E_FindChange();
    void B_SelectClick();
    void B_AddClick();

signals:
    // リストに追加: the main window keeps the list.
    void addToList(const core::CatalogObject &object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const core::CatalogObject *currentObject() const;

    model::ObservationModel &m_model;
    std::vector<const core::CatalogObject *> m_found;
    const core::CatalogObject *m_selected = nullptr;
    core::SkyCache m_sky;
};
