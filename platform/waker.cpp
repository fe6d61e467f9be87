#include "platform/waker.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

Waker::Waker(QObject *parent) : QObject(parent)
{
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        qFatal("Waker: no pipe");
    read_ = fds[0];
    write_ = fds[1];
    notifier_ = new QSocketNotifier(read_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[256];
        while (::read(read_, buf, sizeof buf) > 0) {
        }
        emit woken();
    });
}

Waker::~Waker()
{
    delete notifier_;
    ::close(read_);
    ::close(write_);
}

void Waker::wake() const
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(write_, &byte, 1);
}

} // namespace platform
