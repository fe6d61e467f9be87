#!/usr/bin/python3
"""Makes RYX's built-in catalogue from two Debian packages.

    make-catalog.py --swe DIR --swe-version V --kstars DIR --kstars-version V --out DIR

DIR is the root of an extracted package (dpkg-deb -x): swe-basic-data gives the
Swiss Ephemeris star list (sefstars.txt, CC0-1.0), kstars-data gives OpenNGC
(OpenNGC.kscat, an SQLite file, CC-BY-SA-4.0). The two licences stay apart: the
stars go to stars.txt and the NGC and IC objects to ngc.txt, each made from its own
source only. The constellation each object stands in is a fact found with KStars'
table of the constellations' boundaries (cbounds.dat and cnames.dat of kstars-data),
of which nothing else is kept. ./ryx.sh catalog downloads the packages and runs this.

Both files have the same form, UTF-8, one object a line:

    name|label|type|magnitude|ra|dec|pmra|pmdec|parallax|rv|keys|con

and lines "+name|keys" that give more search keys to an object of the other file.
Python 3 standard library only.
"""

import argparse
import collections
import hashlib
import math
import os
import re
import sqlite3
import sys

# --- Names and designations ------------------------------------------------------------

# The 88 constellations by their IAU abbreviations.
CONSTELLATIONS = """And Ant Aps Aqr Aql Ara Ari Aur Boo Cae Cam Cnc CVn CMa CMi Cap Car Cas Cen
Cep Cet Cha Cir Col Com CrA CrB Crv Crt Cru Cyg Del Dor Dra Equ Eri For Gem Gru Her Hor Hya
Hyi Ind Lac Leo LMi Lep Lib Lup Lyn Lyr Men Mic Mon Mus Nor Oct Oph Ori Pav Peg Per Phe Pic
Psc PsA Pup Pyx Ret Sge Sgr Sco Scl Sct Ser Sex Tau Tel Tri TrA Tuc UMa UMi Vel Vir Vol
Vul""".split()
CONSTELLATION = {c.lower(): c for c in CONSTELLATIONS}

# The star list writes Bayer's Greek letters with these abbreviations.
GREEK = {
    "al": "α", "be": "β", "ga": "γ", "de": "δ", "ep": "ε", "ze": "ζ", "et": "η", "th": "θ",
    "io": "ι", "ka": "κ", "la": "λ", "mu": "μ", "nu": "ν", "xi": "ξ", "omi": "ο", "pi": "π",
    "rh": "ρ", "si": "σ", "ta": "τ", "up": "υ", "ph": "φ", "ch": "χ", "ps": "ψ", "ome": "ω",
}
GREEK_PREFIX = "|".join(sorted(GREEK, key=len, reverse=True))
BAYER = re.compile(r"^(%s)(?:-?(\d+))?([A-Za-z]{3})([AB]?)$" % GREEK_PREFIX)
FLAMSTEED = re.compile(r"^(\d+)([A-Za-z]{3})([AB]?)$")
LATIN = re.compile(r"^([A-Za-z])_?(\d*)([A-Za-z]{3})$")
CATALOGUE_NUMBER = re.compile(r"^(HR|HD|NGC|IC|M)(\d+)$")
PREFIXED = {"PSRB1257+12": "PSR B1257+12", "SgrA*": "Sgr A*"}
# Codes of the star list that are no designation.
NO_DESIGNATION = {"VC"}


def designation_text(code):
    """The star list's designation as an observer writes it: "alLyr" is "α Lyr",
    "ga-1And" "γ1 And", "61CygA" "61 Cyg A", "HR4609" "HR 4609"; None for none."""
    if code in NO_DESIGNATION:
        return None
    m = BAYER.match(code)
    if m and m.group(3).lower() in CONSTELLATION:
        letter, component, con, star = m.groups()
        text = GREEK[letter] + (str(int(component)) if component else "") + " " + CONSTELLATION[con.lower()]
        return text + (" " + star if star else "")
    m = FLAMSTEED.match(code)
    if m and m.group(2).lower() in CONSTELLATION:
        return " ".join(filter(None, (m.group(1), CONSTELLATION[m.group(2).lower()], m.group(3))))
    m = LATIN.match(code)
    if m and m.group(3).lower() in CONSTELLATION:
        component = str(int(m.group(2))) if m.group(2) else ""
        return m.group(1) + component + " " + CONSTELLATION[m.group(3).lower()]
    m = CATALOGUE_NUMBER.match(code)
    if m:
        return m.group(1) + ("" if m.group(1) == "M" else " ") + m.group(2)
    return PREFIXED.get(code, code)


# How RYX folds a search key's Latin letters, Greek letters and digits
# (core/catalog.cpp does the same, and folds kana too): case, spaces, "-", "." and
# "'" do not count, Greek letters and their names become the star list's
# abbreviations, leading zeros of a number after letters go. Used here only to find
# keys that two objects would share.
GREEK_NAMES = {
    "alpha": "al", "beta": "be", "gamma": "ga", "delta": "de", "epsilon": "ep", "zeta": "ze",
    "eta": "et", "theta": "th", "iota": "io", "kappa": "ka", "lambda": "la", "mu": "mu",
    "nu": "nu", "xi": "xi", "omicron": "omi", "pi": "pi", "rho": "rh", "sigma": "si",
    "tau": "ta", "upsilon": "up", "phi": "ph", "chi": "ch", "psi": "ps", "omega": "ome",
}
GREEK_LETTERS = {v: k for k, v in GREEK.items()}
GREEK_LETTERS.update({"ς": "si", "ϑ": "th", "ϕ": "ph"})


def fold(text):
    tokens = []
    for word in re.findall(r"[a-z]+|\d+|[^\sa-z\d\-.'’_]", text.lower()):
        if word in GREEK_LETTERS:
            word = GREEK_LETTERS[word]
        elif word in GREEK_NAMES and (word != "tau" or not tokens):
            word = GREEK_NAMES[word]
        elif word.isdigit() and tokens and tokens[-1].isalpha():
            word = word.lstrip("0") or "0"
        tokens.append(word)
    return "".join(tokens)


# --- Constellations by their boundaries ---------------------------------------------------

def wrap180(degrees):
    """An angle in (-180, 180]."""
    d = math.fmod(degrees, 360.0)
    if d > 180.0:
        d -= 360.0
    elif d <= -180.0:
        d += 360.0
    return d


class Boundaries:
    """KStars' constellation boundaries (J2000, densely sampled along the IAU's lines
    of 1875): which constellation a place lies in."""

    def __init__(self, bounds_path, names_path):
        full = {}
        with open(names_path, encoding="utf-8") as f:
            western = False
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("C "):
                    western = line == "C Western"
                    continue
                if western and len(line) > 17:
                    abbreviation = {"SCp": "Ser", "SCd": "Ser"}.get(line[13:16], line[13:16])
                    if abbreviation.lower() not in CONSTELLATION:
                        sys.exit("cnames.dat: unknown abbreviation %r" % abbreviation)
                    full[line[17:].strip().upper()] = CONSTELLATION[abbreviation.lower()]
        self.polygons = []
        with open(bounds_path, encoding="utf-8") as f:
            for line in f:
                if line.startswith(":"):
                    name = line[1:].strip().upper()
                    if name not in full:
                        sys.exit("cbounds.dat: no abbreviation for %r" % name)
                    points = []
                    self.polygons.append((full[name], points))
                elif line.strip():
                    ra, dec = line.split()[:2]
                    points.append((float(ra) * 15.0, float(dec)))
        if {p[0] for p in self.polygons} != set(CONSTELLATIONS):
            sys.exit("cbounds.dat does not give the 88 constellations")
        # Each polygon's reach in declination, and which pole it holds: the sum of its
        # steps in right ascension is a full turn only round a pole.
        self.shapes = []
        for abbreviation, points in self.polygons:
            edges = [(points[i - 1], points[i]) for i in range(len(points))]
            turn = sum(wrap180(b[0] - a[0]) for a, b in edges)
            decs = [p[1] for p in points]
            pole = 0
            if abs(turn) > 180.0:
                pole = 1 if sum(decs) > 0 else -1
            self.shapes.append((abbreviation, edges, min(decs), max(decs), pole))

    def constellation(self, ra, dec):
        """The abbreviation of the constellation a J2000 place lies in, or None."""
        found = []
        for abbreviation, edges, low, high, pole in self.shapes:
            if not (low <= dec <= high or (pole == 1 and dec >= low) or (pole == -1 and dec <= high)):
                continue
            # Along the meridian from the place to the north pole, count the crossings.
            crossings = 0
            for (ra1, dec1), (ra2, dec2) in edges:
                u1 = wrap180(ra1 - ra)
                u2 = u1 + wrap180(ra2 - ra1)
                if (u1 < 0) == (u2 < 0):
                    continue
                if dec1 + (dec2 - dec1) * (0.0 - u1) / (u2 - u1) > dec:
                    crossings += 1
            if (crossings % 2 == 1) != (pole == 1):
                found.append(abbreviation)
        if len(set(found)) == 1:
            return found[0]
        return None


def designation_constellation(code):
    """The constellation a Bayer or Flamsteed designation names ("alLyr": Lyr), or None."""
    for pattern, group in ((BAYER, 3), (FLAMSTEED, 2), (LATIN, 3)):
        m = pattern.match(code)
        if m and m.group(group).lower() in CONSTELLATION:
            return CONSTELLATION[m.group(group).lower()]
    return None


# --- Numbers -----------------------------------------------------------------------------

def number(value, decimals):
    """A number with at most `decimals` places and no trailing zeros."""
    text = "%.*f" % (decimals, value)
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def sexagesimal(h, m, s):
    """Degrees (or hours) from three texts; the sign is the first one's."""
    sign = -1.0 if h.strip().startswith("-") else 1.0
    return sign * (abs(float(h)) + float(m) / 60.0 + float(s) / 3600.0)


# --- The star list -------------------------------------------------------------------------

Star = collections.namedtuple("Star", "names code codes ra dec pmra pmdec rv plx mag line")

# Entries that are no object for a telescope: directions and points of reference
# (galactic poles, the solar apex, zero points), tests, and objects not to be seen.
NOT_OBJECTS = {
    "GA": "the Great Attractor: a direction, no object to be seen",
    "ACO3558": "the Shapley Supercluster: a supercluster, no object to be seen",
    "GPol": "the galactic pole: a direction",
    "GP1958": "the galactic pole of 1958: a direction",
    "GPPlan": "the pole of the galactic plane: a direction",
    "GCLiu": "the galactic centre by another definition: a direction (Sgr A* is kept)",
    "Apex": "the solar apex: a direction, and of the 1950 frame",
    "IDrag": "the 'Infrared Dragon': a made-up point between two infrared sources",
    "AA11": "a test star of the Astronomical Almanac (alpha Centauri with other data)",
    "GCRS00": "a zero point",
    "ZE200": "a zero point",
    "ZL200": "a zero point",
    "SunPole": "the Sun's pole: a direction",
    "Test": "a test entry",
    "SN1987A": "the star Sanduleak -69 202 is gone; the magnitude given is the supernova's peak",
}
# Names the list gives a star that do not belong to it.
NOT_NAMES = {
    "Proxima Centauri": "Proxima is two degrees from alpha Centauri, whose data the list gives it",
    "Miz0": "a second, test entry for Mizar",
    "Alc0": "a second, test entry for Alcor",
}
# The types of the few that are no star (RYX's codes: see TYPES).
STAR_LIST_TYPES = {"SgrA*": "?", "VC": "GG"}
STAR_LIST_LABELS = {"SgrA*": "Galactic Center (Sgr A*)"}


def read_star_list(path):
    stars = []
    with open(path, encoding="ascii") as f:
        for number_, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(",")]
            if len(fields) < 14:
                sys.exit("%s:%d: too few fields" % (path, number_))
            name, code, frame = fields[0], fields[1], fields[2]
            ra = sexagesimal(*fields[3:6]) * 15.0
            dec = sexagesimal(*fields[6:9])
            pmra, pmdec, rv, plx, mag = (float(x) for x in fields[9:14])
            if frame not in ("ICRS", "2000") and code not in NOT_OBJECTS:
                sys.exit("%s:%d: the frame %s" % (path, number_, frame))
            stars.append(Star([name] if name else [], code, [code], ra, dec, pmra, pmdec, rv, plx,
                              None if mag >= 999 else mag, number_))
    return stars


def designation_key(code):
    """The same designation however the list spells the constellation ("80Uma")."""
    m = re.match(r"^(.*?)([A-Za-z]{3})([AB]?)$", code)
    if m and m.group(2).lower() in CONSTELLATION:
        return m.group(1) + CONSTELLATION[m.group(2).lower()] + m.group(3)
    return code


def merge_star_list(stars, log):
    """One entry per designation, in the list's order, with every name it has."""
    merged = collections.OrderedDict()
    for s in stars:
        if s.code in NOT_OBJECTS:
            continue
        key = designation_key(s.code)
        names = [n for n in s.names if n not in NOT_NAMES]
        if key not in merged:
            merged[key] = s._replace(names=names)
            continue
        first = merged[key]
        if (first.ra, first.dec, first.mag) != (s.ra, s.dec, s.mag):
            log("star list line %d: %s differs from line %d; line %d is kept" %
                (s.line, s.code, first.line, first.line))
        first.names.extend(n for n in names if n not in first.names)
    # The list also gives a few stars twice under two designations (alHer and al-1Her):
    # an entry within a few seconds of arc of an earlier one is that star.
    kept = []
    for s in merged.values():
        twin = next((k for k in kept if separation(k.ra, k.dec, s.ra, s.dec) < 3.0 / 3600), None)
        if twin is None:
            kept.append(s)
            continue
        log("star list line %d: %s is %s of line %d, %.1f\" away" %
            (s.line, s.code, twin.code, twin.line, separation(twin.ra, twin.dec, s.ra, s.dec) * 3600))
        twin.names.extend(n for n in s.names if n not in twin.names)
        twin.codes.append(s.code)
    # A name the list gives two stars (Algedi to alpha-1 and alpha-2 Cap, Menkar to
    # alpha and lambda Cet) is the brighter one's, as the IAU has it for those it names.
    holders = collections.defaultdict(list)
    for s in kept:
        for n in s.names:
            holders[n].append(s)
    for n, ss in holders.items():
        if len(ss) > 1:
            keeper = min(ss, key=lambda x: x.mag if x.mag is not None else 99)
            for s in ss:
                if s is not keeper:
                    s.names.remove(n)
            log("star list: the name %s given to %s is %s's" % (n, ", ".join(x.code for x in ss), keeper.code))
    for code, reason in sorted(NOT_OBJECTS.items()):
        log("left out %s: %s" % (code, reason))
    for name, reason in sorted(NOT_NAMES.items()):
        log("left out the name %s: %s" % (name, reason))
    return kept


# --- OpenNGC ---------------------------------------------------------------------------------

# The types of the kstars-data file, as its rows show them, and RYX's codes for them.
KSCAT_TYPES = {0: "*", 3: "OC", 4: "GC", 5: "Neb", 6: "PN", 7: "SNR", 8: "G", 13: "Ast", 14: "GG",
               17: "**", 255: "?"}
IDENTIFIER = re.compile(r"^(PGC|UGC|UGC A|NGC|IC|M|Winnecke) ?\d")

Deep = collections.namedtuple("Deep", "name type mag ra dec names ids")


def deep_name(name):
    """"M 42" is written "M42", as observers write it; NGC and IC keep their space."""
    return re.sub(r"^M (\d+)$", r"M\1", name)


def read_openngc(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    meta = db.execute("select name, author, source, license, version from catalogs where id = 1").fetchone()
    rows = []
    for type_, name, long_name, ident, mag, ra, dec, major in db.execute(
            "select type, name, long_name, catalog_identifier, magnitude, ra, dec, major_axis "
            "from cat order by rowid"):
        parts = [p.strip() for p in long_name.split(",") if p.strip()]
        names = [p for p in parts if not IDENTIFIER.match(p)]
        ids = [p for p in parts if IDENTIFIER.match(p)]
        if name.startswith("M "):
            ids = [p for p in ids if not p.startswith("M ")]
        rows.append(dict(type=type_, name=name, names=names, ids=ids, mag=mag, ra=ra, dec=dec,
                         size=major))
    db.close()
    return meta, rows


def merge_openngc(rows, log):
    """OpenNGC's duplicate rows (type 255 at the very place of a typed object) become
    names of that object; a type-255 row alone, with no magnitude, size or other
    name, is one that does not exist (or is unknown) and is left out."""
    at = collections.defaultdict(list)
    for r in rows:
        at[(r["ra"], r["dec"])].append(r)
    objects = []
    dropped = aliases = 0
    for r in rows:
        if r["type"] != 255:
            objects.append(r)
            continue
        place = at[(r["ra"], r["dec"])]
        typed = [x for x in place if x["type"] != 255]
        if typed:
            typed[0]["ids"].append(r["name"])
            typed[0]["ids"].extend(r["ids"])
            typed[0]["names"].extend(n for n in r["names"] if n not in typed[0]["names"])
            aliases += 1
        elif (r["mag"] is not None or r["size"] is not None or r["names"] or r["ids"]) \
                and (r["ra"], r["dec"]) != (0.0, 0.0):
            objects.append(r)
        else:
            dropped += 1
    log("OpenNGC: %d rows, %d duplicate rows kept as names of the object they repeat, "
        "%d rows of no known object left out, %d objects" % (len(rows), aliases, dropped, len(objects)))
    return objects, aliases, dropped


# Names that OpenNGC rightly gives more than one object.
SHARED_NAMES = {"Antennae Galaxies": "the pair of galaxies NGC 4038 and NGC 4039"}


# --- Joining the two -------------------------------------------------------------------------

def separation(ra1, dec1, ra2, dec2):
    """Angle between two places, degrees."""
    r = math.radians
    c = (math.sin(r(dec1)) * math.sin(r(dec2)) +
         math.cos(r(dec1)) * math.cos(r(dec2)) * math.cos(r(ra1 - ra2)))
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def deep_code(code):
    """The OpenNGC name of a deep-sky entry of the star list ("M31", "NGC869"), or None."""
    m = re.match(r"^(M|NGC|IC)(\d+)$", code)
    return m and (m.group(1) + " " + m.group(2))


# --- Output ------------------------------------------------------------------------------

FORMAT = """#
# Format: one object a line, UTF-8, fields separated by "|":
#   name|label|type|magnitude|ra|dec|pmra|pmdec|parallax|rv|keys|con
# name       the object's one name, as listed and as kept in settings
# label      what an object memo becomes
# type       *  star, ** double star, OC open cluster, GC globular cluster,
#            Neb nebula, PN planetary nebula, SNR supernova remnant, G galaxy,
#            GG group or cluster of galaxies, Ast star cloud or association,
#            ? other
# magnitude  visual magnitude; empty when unknown
# ra, dec    ICRS (J2000.0) place, degrees
# pmra       proper motion in right ascension times cos(dec), mas a year
# pmdec      proper motion in declination, mas a year
# parallax   mas; rv radial velocity, km/s (both empty with the motion for deep-sky objects)
# keys       more names to search by, separated by ";"
# con        the IAU abbreviation of the constellation the object stands in
# A line "+name|keys" gives more search keys to an object of the other file.
"""


def write(path, header, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for h in header:
            f.write(("# " + h).rstrip() + "\n")
        f.write(FORMAT)
        for line in lines:
            if any(c in line for c in "\n\r"):
                sys.exit("a line break in %r" % line)
            f.write(line + "\n")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def field(text):
    if "|" in text or ";" in text:
        sys.exit("a separator in the text %r" % text)
    return text


def key_field(keys):
    return ";".join(field(k) for k in keys)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--swe", required=True, help="extracted swe-basic-data")
    p.add_argument("--swe-version", required=True)
    p.add_argument("--kstars", required=True, help="extracted kstars-data")
    p.add_argument("--kstars-version", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--verbose", action="store_true")
    a = p.parse_args()
    log = (lambda m: print("make-catalog: " + m, file=sys.stderr)) if a.verbose else (lambda m: None)

    star_path = os.path.join(a.swe, "usr/share/libswe/ephe/sefstars.txt")
    swe_copyright = os.path.join(a.swe, "usr/share/doc/swe-basic-data/copyright")
    kscat_path = os.path.join(a.kstars, "usr/share/kstars/OpenNGC.kscat")
    bounds_path = os.path.join(a.kstars, "usr/share/kstars/cbounds.dat")
    cnames_path = os.path.join(a.kstars, "usr/share/kstars/cnames.dat")
    boundaries = Boundaries(bounds_path, cnames_path)
    with open(swe_copyright, encoding="utf-8") as f:
        if "License: CC0-1.0" not in f.read():
            sys.exit("swe-basic-data's copyright no longer names CC0-1.0: look again")

    meta, rows = read_openngc(kscat_path)
    if meta[3] != "CC-BY-SA-4.0":
        sys.exit("OpenNGC.kscat's licence is %r now: look again" % meta[3])
    deep, aliases, dropped = merge_openngc(rows, log)
    by_name = {r["name"]: r for r in deep}

    star_rows = read_star_list(star_path)
    stars = merge_star_list(star_rows, log)

    # The star list's deep-sky entries are OpenNGC's objects: their proper names go
    # to those objects as keys (lines "+name|keys" of stars.txt), the entries go.
    star_extra = []
    kept = []
    for s in stars:
        target = deep_code(s.code)
        if target is None:
            kept.append(s)
            continue
        obj = by_name.get(target) or next((r for r in deep if target in r["ids"]), None)
        if obj is None:
            sys.exit("the star list's %s is not in OpenNGC" % s.code)
        known = {fold(n) for n in [obj["name"]] + obj["names"] + obj["ids"]}
        extra = [n for n in s.names if not n.startswith("Messier ") and fold(n) not in known]
        log("star list %s (%s) is OpenNGC's %s, %.1f' away%s" % (
            s.code, ", ".join(s.names) or "-", obj["name"],
            separation(s.ra, s.dec, obj["ra"], obj["dec"]) * 60,
            "; more names: " + ", ".join(extra) if extra else ""))
        if extra:
            star_extra.append((deep_name(obj["name"]), extra))
        # Of OpenNGC's common names, the label takes one the star list gives too
        # ("Orion Nebula" rather than "Great Orion Nebula").
        shared = [n for n in obj["names"] if n in s.names]
        if shared:
            obj["names"].remove(shared[0])
            obj["names"].insert(0, shared[0])
    stars = kept

    # OpenNGC's stars that the star list has too stay in stars.txt; their NGC or IC
    # name becomes a key of the star (lines "+name|keys" of ngc.txt).
    deep_extra = []
    star_names = {}
    for s in stars:
        star_names[id(s)] = s.names[0] if s.names else designation_text(s.code)
    remaining = []
    for r in deep:
        twin = None
        if r["type"] in (0, 17):
            twin = next((s for s in stars if separation(s.ra, s.dec, r["ra"], r["dec"]) < 1.0 / 60
                         and r["mag"] is not None and s.mag is not None and abs(s.mag - r["mag"]) < 1.0), None)
        if twin is None:
            remaining.append(r)
            continue
        keys = [r["name"]] + r["ids"] + [n for n in r["names"] if fold(n) != fold(designation_text(twin.code))
                                         and n not in twin.names]
        log("OpenNGC %s (%s) is the star list's %s" % (r["name"], ", ".join(r["names"]) or "-", twin.code))
        deep_extra.append((star_names[id(twin)], keys))
    deep = remaining

    # Lines.
    star_lines = []
    for s in stars:
        # A star's designation names its constellation; the few of no Bayer or
        # Flamsteed designation stand where the boundaries put them.
        bounded = boundaries.constellation(s.ra, s.dec)
        named = next(filter(None, (designation_constellation(c) for c in s.codes)), None)
        if named and bounded and named != bounded:
            log("star list %s is named in %s and stands in %s, by the boundaries" % (s.code, named, bounded))
        con = named or bounded
        if con is None:
            sys.exit("star list %s: no constellation by the boundaries" % s.code)
        text = designation_text(s.code)
        name = s.names[0] if s.names else text
        label = STAR_LIST_LABELS.get(s.code) or (name if text in (name, None) else "%s (%s)" % (name, text))
        texts = [t for t in (designation_text(c) for c in s.codes) if t]
        keys = s.names[1:] + [t for t in dict.fromkeys(texts) if t != name]
        star_lines.append("|".join(field(x) for x in (
            name, label, STAR_LIST_TYPES.get(s.code, "*"), "" if s.mag is None else number(s.mag, 3),
            number(s.ra, 8), number(s.dec, 8), number(s.pmra, 4), number(s.pmdec, 4), number(s.plx, 6),
            number(s.rv, 3))) + "|" + key_field(keys) + "|" + con)
    for name, keys in star_extra:
        star_lines.append("+%s|%s" % (field(name), key_field(keys)))

    messier = lambda r: int(r["name"][2:]) if r["name"].startswith("M ") else 10 ** 6
    # A common name that OpenNGC gives a Messier object and another (M16, the cluster,
    # and IC 4703, the nebula in it, are both "Eagle Nebula") is the Messier object's.
    holders = collections.defaultdict(list)
    for r in deep:
        for n in r["names"]:
            holders[fold(n)].append(r)
    for n, rs in holders.items():
        if len(rs) > 1 and any(messier(r) < 10 ** 6 for r in rs):
            for r in rs:
                if messier(r) == 10 ** 6:
                    r["names"] = [x for x in r["names"] if fold(x) != n]
                    log("OpenNGC: the name %s is left to the Messier object, not given to %s" % (n, r["name"]))
    deep_lines = []
    for r in sorted(deep, key=messier):  # the Messier objects first, by number
        name = deep_name(r["name"])
        con = boundaries.constellation(r["ra"], r["dec"])
        if con is None:
            sys.exit("OpenNGC %s: no constellation by the boundaries" % r["name"])
        common = r["names"][0] if r["names"] else None
        label = name + (" " + common if common else "")
        keys = r["names"] + [k for k in r["ids"] if fold(k) != fold(name)]
        deep_lines.append("|".join(field(x) for x in (
            name, label, KSCAT_TYPES[r["type"]], "" if r["mag"] is None else number(r["mag"], 2),
            number(r["ra"], 6), number(r["dec"], 6), "", "", "", "")) + "|" + key_field(dict.fromkeys(keys))
            + "|" + con)
    for name, keys in deep_extra:
        deep_lines.append("+%s|%s" % (field(name), key_field(keys)))

    # No search key may name two objects.
    owner = {}
    clashes = []
    for index, line in enumerate(star_lines + deep_lines):
        if line.startswith("+"):
            continue
        f = line.split("|")
        for k in [f[0]] + (f[10].split(";") if f[10] else []):  # f[11] is the constellation
            other = owner.setdefault(fold(k), (index, k, f[0]))
            if other[0] != index and other[1] == k and k not in SHARED_NAMES:
                clashes.append("the key %r names both %s and %s" % (k, other[2], f[0]))
    if clashes:
        sys.exit("\n".join(clashes))

    made = "tools/make-catalog.py (./ryx.sh catalog)"
    write(os.path.join(a.out, "stars.txt"), [
        "RYX built-in catalogue: the stars (and a few other objects) of the Swiss Ephemeris star list.",
        "",
        "Source: sefstars.txt of Debian's swe-basic-data %s (usr/share/libswe/ephe/sefstars.txt," % a.swe_version,
        "  sha256 %s)," % sha256(star_path),
        "  Copyright 1997-2023 Astrodienst AG, Switzerland; licence CC0-1.0. The list's own",
        "  history: based on data of S. Moshier, improved by Valentin Abramov and Dieter Koch,",
        "  updated from the SIMBAD Astronomical Database; star names include the IAU's list.",
        "This file: CC0-1.0 (https://creativecommons.org/publicdomain/zero/1.0/), made by",
        "  %s from that file alone, but for the last column:" % made,
        "  a star's constellation is the one its Bayer or Flamsteed designation names, else",
        "  the one it stands in by KStars' constellation boundaries (kstars-data %s," % a.kstars_version,
        "  usr/share/kstars/cbounds.dat, sha256 %s)." % sha256(bounds_path),
        "",
        "How it was made: one line for each designation (the list repeats a star under each",
        "  of its names: they are kept as keys, the first as the name); a star it gives",
        "  twice under two designations is one line; a name it gives two stars (Algedi,",
        "  Menkar, Kuma, Ukdah, Tabit, Jabhat al Akrab) is the brighter one's, as the IAU has",
        "  it where it names them; the list's deep-sky entries (M31, M42, NGC 869, ...) are",
        "  OpenNGC's objects in ngc.txt and only their other names are kept here, as '+'",
        "  lines; frames ICRS and 2000 taken as ICRS; magnitude 999.99 means unknown.",
        "  Left out as no object for a telescope, or as wrong:",
    ] + ["    %s: %s" % (k, v) for k, v in sorted(NOT_OBJECTS.items())] + [
        "  Names left out:",
    ] + ["    %s: %s" % (k, v) for k, v in sorted(NOT_NAMES.items())] + [
        "Rows: %d objects, %d '+' lines." % (len(stars), len(star_extra)),
    ], star_lines)

    write(os.path.join(a.out, "ngc.txt"), [
        "RYX built-in catalogue: the NGC and IC objects of OpenNGC.",
        "",
        "Source: OpenNGC.kscat of Debian's kstars-data %s (usr/share/kstars/OpenNGC.kscat," % a.kstars_version,
        "  sha256 %s)," % sha256(kscat_path),
        "  OpenNGC by %s," % meta[1],
        "  %s" % re.search(r"https://[^'\"<>]+", meta[2] or "").group(0),
        "  (the file's catalogue version %s); licence %s, as the file itself states" % (meta[4], meta[3]),
        "  (Debian's copyright file of kstars-data names no licence of its own for it).",
        "This file is an adaptation of OpenNGC: licence CC-BY-SA-4.0",
        "  (https://creativecommons.org/licenses/by-sa/4.0/), made by",
        "  %s from that file alone, but for the last column. Changes:" % made,
        "  the rows that repeat another object are names of that object here; the rows of no",
        "  known object are left out; the columns are reduced to name, type, magnitude and",
        "  place; types are RYX's codes; the last column is the constellation the object",
        "  stands in by KStars' constellation boundaries (kstars-data %s," % a.kstars_version,
        "  usr/share/kstars/cbounds.dat, sha256 %s)." % sha256(bounds_path),
        "",
        "How it was made: a row of type 255 (duplicate, non-existent or other) at the very",
        "  place of a typed object is a name of that object (%d rows); one alone with no" % aliases,
        "  magnitude, size or other name is left out (%d rows); the stars OpenNGC lists that" % dropped,
        "  the star list has too (within 1' and 1 mag) are stars.txt's objects, and only their",
        "  NGC or IC names are kept here, as '+' lines. Of OpenNGC's common names the label",
        "  takes one the star list gives too (M42 Orion Nebula, not Great Orion Nebula), else",
        "  the first; none is taken from the star list. Messier objects first, by number.",
        "Rows: %d objects, %d '+' lines." % (len(deep), len(deep_extra)),
    ], deep_lines)
    log("wrote %d stars and %d deep-sky objects" % (len(stars), len(deep)))


if __name__ == "__main__":
    main()
