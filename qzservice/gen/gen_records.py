#!/usr/bin/env python3
"""Generates the record classes and enumeration registrations from the schema files.

Usage: gen_records.py --schema DIR --out DIR [--list]

Reads every DIR/*.tsv (format: qzservice/schema/README.md) and writes, below OUT:
  qzservice/records_fwd.h       every record class and XPtr name, every enumeration type
  qzservice/RecordTypeIds.h     the type id of every record class, as a named constant
  qzservice/<unit>.h            the record classes of one schema file
  qzservice/<unit>_<n>.cpp      their code, descriptor tables and registration functions
  qzservice/RecordModules.h/cpp the module registration functions in start-up order
With --list it prints the files it would write (for the build) and stops.
Files whose content is unchanged are not rewritten, so a schema edit rebuilds only
what it touches.
"""
import argparse
import json
import os
import re
import sys

KIND_CTYPE = {1: 'bool', 2: 'int', 3: 'long long', 4: 'double', 5: 'std::string', 6: 'int',
              9: 'std::vector<int>', 10: 'std::vector<long long>', 11: 'std::vector<double>',
              12: 'std::vector<std::string>'}
KIND_NAME = {1: 'EKV_BOOL', 2: 'EKV_INT', 3: 'EKV_LONGLONG', 4: 'EKV_DOUBLE', 5: 'EKV_STRING',
             6: 'EKV_ENUM', 7: 'EKV_OBJECT', 9: 'EKV_VEC_INT', 10: 'EKV_VEC_LONGLONG',
             11: 'EKV_VEC_DOUBLE', 12: 'EKV_VEC_STRING', 14: 'EKV_VEC_OBJECT', 16: 'EKV_BYTE'}
# Size of a generated source file, in fields: enough to amortise its headers (every unit
# parses the module's whole header, some 15 s in an ASan build), small enough to spread
# over cores. A record costs about as much as ten fields (its vtable, copy, factory and
# shared-pointer control block), whatever its field count.
FIELDS_PER_TU = 3000
RECORD_WEIGHT = 10
ENUM_VALUES_PER_TU = 12000
NS = 'qzservice::'


class SchemaError(Exception):
    pass


def cstr(text):
    """A C++ string literal with the text's characters (UTF-8 source, raw non-ASCII)."""
    out = ['"']
    brk = False
    for ch in text:
        o = ord(ch)
        if brk and ch in '0123456789abcdefABCDEF':
            out.append('""')
        brk = False
        if ch in '"\\':
            out.append('\\' + ch)
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\t':
            out.append('\\t')
        elif o < 0x20 or o == 0x7f:
            out.append('\\x%02x' % o)
            brk = True
        else:
            out.append(ch)
    out.append('"')
    return ''.join(out)


def short(type_text):
    return type_text[len(NS):] if type_text.startswith(NS) else type_text


class Field:
    pass


class Record:
    def __init__(self):
        self.fields = []


class Enum:
    def __init__(self):
        self.values = []
        self.opts = {}


class Unit:
    def __init__(self, name):
        self.name = name
        self.modules = []  # [(function, place, [items])], items: ('R', rec) / ('E', enum)
        self.orders = {}  # function -> [OrderEntry] of a module with an order list
        self.cont = None  # continuation file: (function, where of its C line)


class OrderEntry:
    pass


def parse_int(text, where):
    try:
        return int(text, 0)
    except ValueError:
        raise SchemaError('%s: not a number: %r' % (where, text))


def parse_json(text, where):
    try:
        return json.loads(text)
    except ValueError as e:
        raise SchemaError('%s: bad JSON %r: %s' % (where, text, e))


def parse_opts(cols, where):
    opts = {}
    for c in cols:
        if '=' not in c:
            raise SchemaError('%s: option without "=": %r' % (where, c))
        k, v = c.split('=', 1)
        opts[k] = v
    return opts


def read_unit(path):
    unit = Unit(os.path.splitext(os.path.basename(path))[0])
    cur_module = None
    cur_record = None
    cur_enum = None
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            where = '%s:%d' % (path, lineno)
            if not line.strip() or line.startswith('#'):
                continue
            cols = line.split('\t')
            tag = cols[0]
            if tag == 'C':
                if len(cols) != 2 or not cols[1]:
                    raise SchemaError(where + ': C needs exactly one column, the module function')
                if unit.modules:
                    raise SchemaError(where + ': C must be the first line of its file, and the only M or C line')
                unit.cont = (cols[1], where)
                cur_module = (cols[1], None, [])
                unit.modules.append(cur_module)
                cur_record = cur_enum = None
            elif tag == 'O':
                if cur_module is None or unit.cont is not None or len(cols) != 5:
                    raise SchemaError(where + ': O needs an M first (not in a C file) and 5 columns: '
                                      'type id, class, base type id or -, own|inline')
                o = OrderEntry()
                o.id = parse_int(cols[1], where)
                o.cls = cols[2]
                o.base = None if cols[3] == '-' else parse_int(cols[3], where)
                o.reg = cols[4]
                o.where = where
                if o.reg not in ('own', 'inline'):
                    raise SchemaError(where + ': O wants own|inline, not %r' % o.reg)
                unit.orders.setdefault(cur_module[0], []).append(o)
                cur_record = cur_enum = None
            elif tag == 'M':
                if unit.cont is not None:
                    raise SchemaError(where + ': a C file (continuing %s) cannot open a module' % unit.cont[0])
                if len(cols) < 2:
                    raise SchemaError(where + ': M needs a function name')
                opts = parse_opts(cols[2:], where)
                place = opts.get('place', '-')
                cur_module = (cols[1], None if place == '-' else int(place), [])
                unit.modules.append(cur_module)
                cur_record = cur_enum = None
            elif tag == 'R':
                if cur_module is None or len(cols) < 7:
                    raise SchemaError(where + ': R needs an M or C line first and 7 columns')
                r = Record()
                r.unit = unit.name
                r.id = parse_int(cols[1], where)
                r.cls = cols[2]
                r.base = None if cols[3] == '-' else parse_int(cols[3], where)
                r.reg = cols[4]
                r.hash = cols[5]
                r.log = cols[6]
                if r.log not in ('-', 'hand'):
                    r.log = parse_json(r.log, where)
                r.opts = parse_opts(cols[7:], where)
                if r.reg not in ('own', 'inline') or r.hash not in ('plain', 'cached', 'hand'):
                    raise SchemaError(where + ': reg must be own|inline, hash plain|cached|hand')
                for k, v in r.opts.items():
                    if k != 'optkey' or v != 'first':
                        raise SchemaError(where + ': unknown record option %s=%s' % (k, v))
                r.where = where
                cur_module[2].append(('R', r))
                cur_record, cur_enum = r, None
            elif tag == 'F':
                if cur_record is None or len(cols) < 14:
                    raise SchemaError(where + ': F needs an R first and 14 columns')
                fd = Field()
                fd.id = parse_int(cols[1], where)
                fd.member = cols[2]
                fd.kind = parse_int(cols[3], where)
                fd.type = parse_json(cols[4], where)
                fd.default = None if cols[5] == '-' else parse_json(cols[5], where)
                fd.a = parse_int(cols[6], where)
                fd.b = parse_int(cols[7], where)
                fd.nested = parse_int(cols[8], where)
                fd.mask = parse_int(cols[9], where)
                fd.props = parse_int(cols[10], where)
                fd.prec = parse_int(cols[11], where)
                fd.fmap = None if cols[12] == '-' else parse_json(cols[12], where)
                fd.names = parse_json(cols[13], where)
                fd.opts = parse_opts(cols[14:], where)
                fd.where = where
                if fd.kind not in KIND_NAME:
                    raise SchemaError(where + ': unknown kind %d' % fd.kind)
                cur_record.fields.append(fd)
            elif tag == 'E':
                if cur_module is None or len(cols) < 4:
                    raise SchemaError(where + ': E needs an M or C line first and 4 columns')
                e = Enum()
                e.name = cols[1]
                e.signed = cols[2]
                e.reg = cols[3]
                e.where = where
                if e.signed not in ('signed', 'unsigned') or e.reg not in ('own', 'inline', 'none'):
                    raise SchemaError(where + ': E wants signed|unsigned and own|inline|none')
                e.opts = parse_opts(cols[4:], where)
                if e.opts and (e.opts != {'decl': 'runtime'} or e.reg != 'none'):
                    raise SchemaError(where + ': the one E option is decl=runtime, on a none line')
                cur_module[2].append(('E', e))
                cur_enum, cur_record = e, None
            elif tag == 'V':
                if cur_enum is None or len(cols) != 3:
                    raise SchemaError(where + ': V needs an E first and 3 columns')
                label = parse_json(cols[2], where)
                if not isinstance(label, str):
                    raise SchemaError(where + ': a label is a JSON string')
                cur_enum.values.append((parse_int(cols[1], where), label))
            else:
                raise SchemaError(where + ': unknown line tag %r' % tag)
    return unit


def placeholder(unit, o):
    """A listed record that no schema file defines: no fields, no key, no log."""
    r = Record()
    r.unit = unit.name
    r.id, r.cls, r.base, r.reg = o.id, o.cls, o.base, o.reg
    r.hash, r.log, r.opts = 'plain', '-', {}
    r.where = o.where
    r.placeholder = True
    return r


def merge_units(units):
    """Folds continuation files (C line) into the unit of the module they continue and
    lays out each module with an order list in that order. Returns the units to generate."""
    mains = [u for u in units if u.cont is None]
    owner = {}
    for u in mains:
        for fn, _, _ in u.modules:
            if fn in owner:
                raise SchemaError('module function %s opened in %s.tsv and %s.tsv' % (fn, owner[fn].name, u.name))
            owner[fn] = u
        for fn in u.orders:
            if fn not in [m[0] for m in u.modules]:
                raise SchemaError('%s: order list of unknown module %s' % (u.orders[fn][0].where, fn))
    extra = {}  # function -> [(kind, item)] from continuation files
    for u in units:
        if u.cont is None:
            continue
        fn, where = u.cont
        main = owner.get(fn)
        if main is None:
            raise SchemaError('%s: C names %s, which no M line opens' % (where, fn))
        if fn not in main.orders:
            raise SchemaError('%s: module %s has no order list (O lines), so it cannot be continued' % (where, fn))
        if not u.name.startswith(main.name + '.') or len(u.name) == len(main.name) + 1:
            raise SchemaError('%s: a file continuing %s is named %s.<family>.tsv' % (where, fn, main.name))
        extra.setdefault(fn, []).extend(u.modules[0][2])
    for u in mains:
        for i, (fn, place, items) in enumerate(u.modules):
            if fn not in u.orders:
                continue
            order = u.orders[fn]
            listed = {}
            for pos, o in enumerate(order):
                if o.id in listed:
                    raise SchemaError('%s: type id %d listed twice (first at %s)' % (o.where, o.id, listed[o.id][1].where))
                listed[o.id] = (pos, o)
            defined = {}
            enums = []
            for kind, it in items + extra.get(fn, []):
                if kind == 'E':
                    if it.reg != 'none':
                        raise SchemaError('%s: enumeration %s: module %s registers the records of its order '
                                          'list only; declare it `none` here and label it in the module that '
                                          'registers it' % (it.where, it.name, fn))
                    enums.append((kind, it))
                    continue
                it.unit = u.name
                if it.id in defined:
                    raise SchemaError('%s: record %s (%d) defined twice, first at %s'
                                      % (it.where, it.cls, it.id, defined[it.id].where))
                if it.id not in listed:
                    raise SchemaError('%s: record %s (%d) is not in the order list of %s (%s.tsv); '
                                      'add an O line there' % (it.where, it.cls, it.id, fn, u.name))
                o = listed[it.id][1]
                if it.cls != o.cls:
                    raise SchemaError('%s: record %d is named %s, the order list (%s) says %s'
                                      % (it.where, it.id, it.cls, o.where, o.cls))
                if it.reg != o.reg:
                    raise SchemaError('%s: record %s (%d) is %s, the order list (%s) says %s'
                                      % (it.where, it.cls, it.id, it.reg, o.where, o.reg))
                if it.base != o.base:
                    raise SchemaError('%s: record %s (%d) has base %s, the order list (%s) says %s'
                                      % (it.where, it.cls, it.id, it.base if it.base is not None else '-',
                                         o.where, o.base if o.base is not None else '-'))
                defined[it.id] = it
            for o in order:
                if o.base in listed and listed[o.base][0] > listed[o.id][0]:
                    raise SchemaError('%s: %s is listed before its base %d' % (o.where, o.cls, o.base))
            recs = [('R', defined.get(o.id) or placeholder(u, o)) for o in order]
            u.modules[i] = (fn, place, recs + enums)
    return mains


def check_enum_fields(model):
    """Every kind-6 field names an enumeration that an E line declares: its signedness decides
    how a key part hashes, so an undeclared one must not quietly become a signed int."""
    for r in model.records.values():
        for fd in r.fields:
            if fd.kind == 6 and short(fd.type) not in model.enums:
                raise SchemaError('%s: %s names enumeration %s, which no E line declares (add an '
                                  '`E %s signed|unsigned none` line)' % (fd.where, fd.member, fd.type,
                                                                         short(fd.type)))


class Model:
    def __init__(self, units):
        self.units = units
        self.records = {}
        self.by_class = {}
        self.enums = {}
        for u in units:
            for _, _, items in u.modules:
                for kind, it in items:
                    if kind == 'R':
                        if it.id in self.records:
                            raise SchemaError('%s: type id %d twice (also at %s)' % (it.where, it.id, self.records[it.id].where))
                        if it.cls in self.by_class:
                            raise SchemaError('%s: class %s twice (also at %s)' % (it.where, it.cls, self.by_class[it.cls].where))
                        self.records[it.id] = it
                        self.by_class[it.cls] = it
                    else:
                        if it.name in self.enums:
                            raise SchemaError('%s: enumeration %s twice' % (it.where, it.name))
                        self.enums[it.name] = it
        self.module_of = {}
        self.module_items = {}
        for u in units:
            for fn, _, items in u.modules:
                self.module_items[fn] = items
                for kind, it in items:
                    if kind == 'R':
                        self.module_of[it.id] = fn
        check_enum_fields(self)
        for r in self.records.values():
            self.check_record(r)
            if r.opts.get('optkey') and (r.hash == 'hand' or not self.key_fields(r)):
                raise SchemaError('%s: optkey needs generated key functions and key fields' % r.where)
        self.check_module_bases()
        for e in self.enums.values():
            has_negative = any(v < 0 for v, _ in e.values)
            if has_negative and e.signed == 'unsigned':
                raise SchemaError('%s: unsigned enumeration with a negative value' % e.where)

    def base_modules(self, fn):
        """Module functions, other than fn, that register a base of a record of fn."""
        out = []
        for kind, r in self.module_items[fn]:
            if kind == 'R' and r.base is not None:
                dep = self.module_of[r.base]
                if dep != fn and dep not in out:
                    out.append(dep)
        return out

    def check_module_bases(self):
        state = {}

        def visit(fn, path):
            if state.get(fn) == 'done':
                return
            if state.get(fn) == 'open':
                raise SchemaError('modules derive records from each other: %s' % ' -> '.join(path + [fn]))
            state[fn] = 'open'
            for dep in self.base_modules(fn):
                visit(dep, path + [fn])
            state[fn] = 'done'

        for fn in self.module_items:
            visit(fn, [])

    def check_record(self, r):
        if r.base is not None and r.base not in self.records:
            raise SchemaError('%s: unknown base %d' % (r.where, r.base))
        seen = set()
        for fd in r.fields:
            if fd.member in seen:
                raise SchemaError('%s: member %s twice' % (fd.where, fd.member))
            seen.add(fd.member)
            fd.ctype, fd.parser, fd.ref = self.member_type(fd)
        for item in (r.log if isinstance(r.log, list) else []):
            name = item.lstrip('@')
            if not any(f.member == name for f in self.all_fields(r)):
                raise SchemaError('%s: log names unknown member %s' % (r.where, name))

    def all_fields(self, r):
        out = list(r.fields)
        if r.base is not None:
            out += self.all_fields(self.records[r.base])
        return out

    def member_type(self, fd):
        """(C++ member type, parser expression, referenced record or None)."""
        t = fd.type
        if fd.kind == 6:
            e = short(t)
            decl = NS + e if e in self.enums else 'int'
            return 'int', 'CFieldParse<int, %s>' % decl, None
        if fd.kind in KIND_CTYPE:
            ct = fd.opts.get('ctype', KIND_CTYPE[fd.kind])
            return ct, 'CFieldParse<%s >' % ct, None
        ct = fd.opts.get('ctype', t)
        s = short(t)
        if s in self.by_class:
            return ct, 'CFieldParse<qzservice::IData, %s>' % ct, ('value', self.by_class[s])
        if s.endswith('Ptr') and s[:-3] in self.by_class:
            return ct, 'CFieldParse<%s, %s>' % (ct, ct), ('ptr', self.by_class[s[:-3]])
        return ct, 'CFieldParse<%s >' % ct, None

    def key_fields(self, r):
        return [f for f in r.fields if f.props & 0x2000]


def default_init(fd):
    d = fd.default
    k = fd.kind
    if d is None:
        return {1: ' = false', 2: ' = 2147483647', 3: ' = LLONG_MAX', 4: ' = DBL_MAX',
                6: ' = 2147483647'}.get(k, '')
    if k == 1:
        if not isinstance(d, bool):
            raise SchemaError('%s: bool default must be true or false' % fd.where)
        return ' = true' if d else ' = false'
    if k in (2, 6):
        if not isinstance(d, int) or isinstance(d, bool) or not -2**31 <= d < 2**31:
            raise SchemaError('%s: int default out of range' % fd.where)
        return ' = %d' % d if d != -2**31 else ' = INT_MIN'
    if k == 3:
        if d == 2**63 - 1:
            return ' = LLONG_MAX'
        return ' = %dLL' % d
    if k == 4:
        if isinstance(d, str):
            d = float(d)
        if d == 1.7976931348623157e308:
            return ' = DBL_MAX'
        if d == -1.7976931348623157e308:
            return ' = -DBL_MAX'
        return ' = %r' % float(d)
    if k == 5:
        if not isinstance(d, str):
            raise SchemaError('%s: text default must be a JSON string' % fd.where)
        return ' = %s' % cstr(d) if d else ''
    if isinstance(d, str):
        # Other kinds: a C++ initialiser written in the schema as a JSON string.
        return ' = %s' % d
    raise SchemaError('%s: no default form for kind %d' % (fd.where, k))


def key_param(model, fd):
    if fd.kind == 5:
        return 'const std::string&'
    if fd.kind == 4:
        return 'const double&'
    if fd.kind == 3:
        return 'long long'
    if fd.kind == 1:
        return 'bool'
    if fd.kind in (2, 6):
        return 'int'
    if fd.ref is not None:
        return 'const %s&' % fd.ctype
    raise SchemaError('%s: kind %d cannot be a key part' % (fd.where, fd.kind))


def key_text_stmt(fd, expr):
    if fd.kind in (2, 3, 6):
        return 'rec::kInt(sb, %s);' % expr
    if fd.kind == 1:
        return 'rec::kInt(sb, %s ? 1 : 0);' % expr
    if fd.kind == 4:
        return 'rec::kDouble(sb, %s);' % expr
    if fd.kind == 5:
        return 'rec::kText(sb, %s);' % expr
    if fd.ref[0] == 'ptr':
        return 'rec::kRecord(sb, %s.get());' % expr
    return 'rec::kRecord(sb, &%s);' % expr


def hash_expr(model, fd, expr):
    if fd.kind == 6:
        e = model.enums.get(short(fd.type))
        if e is not None and e.signed == 'unsigned':
            return 'rec::hUInt(h, static_cast<unsigned>(%s))' % expr
        return 'rec::hInt(h, %s)' % expr
    if fd.kind in (2, 3):
        return 'rec::hInt(h, %s)' % expr
    if fd.kind == 1:
        return 'rec::hInt(h, %s ? 1 : 0)' % expr
    if fd.kind == 4:
        return 'rec::hDouble(h, %s)' % expr
    if fd.kind == 5:
        return 'rec::hText(h, %s)' % expr
    if fd.ref[0] == 'ptr':
        return 'rec::hRecord(h, %s.get())' % expr
    return 'rec::hRecord(h, &%s)' % expr


def param_name(i):
    return 'k%d' % i


class Writer:
    def __init__(self, model, out):
        self.model = model
        self.out = out
        self.files = {}

    def emit(self, rel, text):
        self.files[rel] = text

    def flush(self):
        for rel, text in self.files.items():
            path = os.path.join(self.out, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            try:
                with open(path, encoding='utf-8') as f:
                    if f.read() == text:
                        continue
            except OSError:
                pass
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)


HEADER_NOTE = '// Generated by qzservice/gen/gen_records.py from qzservice/schema; do not edit.\n'


def gen_fwd(model):
    out = [HEADER_NOTE, '#pragma once\n\n#include <boost/shared_ptr.hpp>\n\nnamespace qzservice {\n\n']
    for e in sorted(model.enums.values(), key=lambda e: e.name):
        if e.opts.get('decl') != 'runtime':
            out.append('enum %s : int {};\n' % e.name)
    out.append('\n')
    for r in sorted(model.records.values(), key=lambda r: r.cls):
        out.append('class %s;\ntypedef boost::shared_ptr<%s> %sPtr;\n' % (r.cls, r.cls, r.cls))
    out.append('\n}  // namespace qzservice\n')
    return ''.join(out)


def gen_type_ids(model):
    # A header of its own, so that naming an id recompiles only the code that uses one.
    out = [HEADER_NOTE, '#pragma once\n\n#include "qzservice/records_fwd.h"\n\nnamespace qzservice {\n\n',
           '// The type id of a record class: kTypeIdOf<CAccountInfo> is 504.\n',
           'template <class Record>\nstruct RecordTypeId;\n',
           'template <class Record>\nconstexpr int kTypeIdOf = RecordTypeId<Record>::value;\n\n']
    for r in sorted(model.records.values(), key=lambda r: r.cls):
        out.append('template <>\nstruct RecordTypeId<%s> {\n    static constexpr int value = %d;\n};\n' % (r.cls, r.id))
    out.append('\n}  // namespace qzservice\n')
    return ''.join(out)


def unit_records(unit):
    return [it for _, _, items in unit.modules for k, it in items if k == 'R']


def unit_enums(unit):
    return [it for _, _, items in unit.modules for k, it in items if k == 'E']


def class_order(model, recs):
    """Records of one unit, each after the records of the unit it embeds or derives from."""
    names = {r.id for r in recs}
    done, order, visiting = set(), [], set()

    def visit(r):
        if r.id in done:
            return
        if r.id in visiting:
            raise SchemaError('%s: records embed each other by value' % r.where)
        visiting.add(r.id)
        deps = [r.base] if r.base is not None else []
        deps += [f.ref[1].id for f in r.fields if f.ref and f.ref[0] == 'value']
        deps += [model.by_class[c].id for f in r.fields
                 for c in re.findall(r'qzservice::(\w+)', f.ctype) if c in model.by_class]
        for d in deps:
            if d in names and d != r.id:
                visit(model.records[d])
        visiting.discard(r.id)
        done.add(r.id)
        order.append(r)

    for r in recs:
        visit(r)
    return order


def unit_deps(model, unit):
    """Other units whose classes this unit needs complete (bases, by-value members)."""
    deps = set()
    for r in unit_records(unit):
        if r.base is not None:
            deps.add(model.records[r.base].unit)
        for f in r.fields:
            if f.ref and f.ref[0] == 'value':
                deps.add(f.ref[1].unit)
            for c in re.findall(r'qzservice::(\w+)', f.ctype):
                if c in model.by_class:
                    deps.add(model.by_class[c].unit)
    deps.discard(unit.name)
    return sorted(deps)


def unit_refs(model, unit):
    """Every other unit whose records this unit's fields hold (by value or pointer)."""
    refs = set(unit_deps(model, unit))
    for r in unit_records(unit):
        for f in r.fields:
            for c in re.findall(r'qzservice::(\w+)', f.ctype):
                c = c[:-3] if c.endswith('Ptr') and c[:-3] in model.by_class else c
                if c in model.by_class:
                    refs.add(model.by_class[c].unit)
    refs.discard(unit.name)
    return sorted(refs)


def gen_class(model, r):
    keys = model.key_fields(r)
    base = model.records[r.base].cls if r.base is not None else 'qzservice::IData'
    o = ['class %s : public %s {\n' % (r.cls, base),
         '    QZ_DECLARE_RECORD(%s)\n' % r.cls,
         '  public:\n',
         '    %s();\n' % r.cls,
         '    ~%s() override;\n' % r.cls]
    if r.hash == 'hand' or keys:
        params = ', '.join('%s %s' % (key_param(model, f), param_name(i)) for i, f in enumerate(keys))
        o.append('    static std::string genKey(%s);\n' % params)
        o.append('    static long long genHashKey(%s%slong long start);\n' % (params, ', ' if params else ''))
        o.append('    void toStream(bson::StringBuilder& sb) const override;\n')
        o.append('    long long getHashKey(long long start, bool force) const override;\n')
    else:
        # Key-less, also when derived: these hide the base's key statics (the virtual key
        # functions stay the base's).
        o.append('    static std::string genKey() { return std::string(); }\n')
        o.append('    static long long genHashKey(long long start) { return start; }\n')
    if r.log != '-':
        o.append('    void toLogStream(bson::StringBuilder& sb) const override;\n')
    o.append('\n')
    for f in r.fields:
        o.append('    %s %s%s;\n' % (f.ctype, f.member, default_init(f)))
    o.append('};\n\n')
    return ''.join(o)


def gen_header(model, unit):
    recs = unit_records(unit)
    o = [HEADER_NOTE, '#pragma once\n\n',
         '#include <cfloat>\n#include <climits>\n#include <map>\n#include <string>\n#include <vector>\n\n',
         '#include "qzservice/IData.h"\n#include "qzservice/records_fwd.h"\n']
    if any('QZError' in f.ctype for r in recs for f in r.fields):
        o.append('#include "utils/QZError.h"\n')
    for d in unit_deps(model, unit):
        o.append('#include "qzservice/%s.h"\n' % d)
    o.append('\nnamespace qzservice {\n\n')
    for fn, _, _ in unit.modules:
        o.append('int %s();\n' % fn)
    o.append('\n')
    for r in class_order(model, recs):
        o.append(gen_class(model, r))
    o.append('}  // namespace qzservice\n')
    return ''.join(o)


def names_literal(names):
    if not names:
        return 'nullptr'
    return ' '.join(cstr(n + '\0') if i + 1 < len(names) else cstr(n) for i, n in enumerate(names))


def fmap_text(fd):
    if fd.fmap is None:
        return 'nullptr'
    parts = []
    for k, lists in fd.fmap.items():
        parts.append('%d:%s' % (int(k), ''.join('[%s]' % ','.join(str(int(x)) for x in l) for l in lists)))
    return cstr(';'.join(parts))


# Bit 0 of a descriptor's option word cuts the key of a record with `optkey=first` down to
# its first part; the test is made on every call, so the bit may change at run time.
OPT_FIRST_ONLY = '    if (s_desc.options & 1u) {\n        return%s;\n    }\n'


def gen_record_code(model, r):
    keys = model.key_fields(r)
    c = r.cls
    o = ['// %s (%d)\n' % (c, r.id),
         'StructDes %s::s_desc(%d, %d, %s, nullptr);\n' % (c, r.id, -1 if r.base is None else r.base, cstr(c)),
         '%s::%s() { constructor(%d); }\n' % (c, c, r.id),
         '%s::~%s() { destruct(%d); }\n' % (c, c, r.id)]
    if r.hash != 'hand' and keys:
        params = ', '.join('%s %s' % (key_param(model, f), param_name(i)) for i, f in enumerate(keys))
        args = ', '.join(f.member for f in keys)
        o.append('std::string %s::genKey(%s) {\n    bson::StringBuilder sb;\n' % (c, params))
        for i, f in enumerate(keys):
            if i:
                o.append('    rec::kSep(sb);\n')
            o.append('    %s\n' % key_text_stmt(f, param_name(i)))
        o.append('    return sb.str();\n}\n')
        o.append('long long %s::genHashKey(%s, long long start) {\n    long long h = start;\n' % (c, params))
        first_only = r.opts.get('optkey') == 'first'
        for i, f in enumerate(keys):
            if i:
                o.append('    h = rec::hSep(h);\n')
            o.append('    h = %s;\n' % hash_expr(model, f, param_name(i)))
            if i == 0 and first_only and len(keys) > 1:
                o.append(OPT_FIRST_ONLY % ' h')
        o.append('    return h;\n}\n')
        o.append('void %s::toStream(bson::StringBuilder& sb) const {\n' % c)
        for i, f in enumerate(keys):
            if i:
                o.append('    rec::kSep(sb);\n')
            o.append('    %s\n' % key_text_stmt(f, f.member))
            if i == 0 and first_only and len(keys) > 1:
                o.append(OPT_FIRST_ONLY % '')
        o.append('}\n')
        if r.hash == 'cached':
            o.append('long long %s::getHashKey(long long start, bool force) const {\n'
                     '    if (!force && cachedHash != 0) {\n        return cachedHash;\n    }\n'
                     '    cachedHash = genHashKey(%s, start);\n    return cachedHash;\n}\n' % (c, args))
        else:
            o.append('long long %s::getHashKey(long long start, bool) const {\n'
                     '    return genHashKey(%s, start);\n}\n' % (c, args))
    if isinstance(r.log, list):
        o.append('void %s::toLogStream(bson::StringBuilder& sb) const {\n' % c)
        allf = {f.member: f for f in model.all_fields(r)}
        for item in r.log:
            if item.startswith('@'):
                f = allf[item[1:]]
                o.append('    if (%s) {\n        %s->toLogStream(sb);\n    }\n' % (f.member, f.member))
                continue
            f = allf[item]
            if f.kind in (2, 3, 6):
                o.append('    rec::logInt(sb, %s, %s);\n' % (cstr(f.member), f.member))
            elif f.kind == 1:
                o.append('    rec::logInt(sb, %s, %s ? 1 : 0);\n' % (cstr(f.member), f.member))
            elif f.kind == 4:
                o.append('    rec::logDouble(sb, %s, %s);\n' % (cstr(f.member), f.member))
            elif f.kind == 5:
                o.append('    rec::logText(sb, %s, %s);\n' % (cstr(f.member), f.member))
            else:
                raise SchemaError('%s: cannot log member %s of kind %d' % (r.where, f.member, f.kind))
        o.append('}\n')
    # The descriptor rows.
    o.append('namespace gen_%s {\nnamespace {\nconst rec::FieldRow kRows_%s[] = {\n' % (r.unit, c))
    for f in r.fields:
        o.append('    {%d, %s, %d, %d, %d, %d, %uu, %uu, %s, %s, %s, %s, %d, &%s::instance, offsetof(%s, %s)},\n' % (
            f.id, KIND_NAME[f.kind], f.a, f.prec, f.b, f.nested, f.mask & 0xffffffff, f.props & 0xffffffff,
            cstr(f.type), cstr(f.member), fmap_text(f), names_literal(f.names), len(f.names),
            f.parser, c, f.member))
    if not r.fields:
        o.append('    {0, EKV_BOOL, 0, 0, 0, 0, 0u, 0u, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0},\n')
    o.append('};\n}  // namespace\n')
    base = '&%s::s_desc' % model.records[r.base].cls if r.base is not None else 'nullptr'
    o.append('void regist_struct_%s() {\n    rec::registerRecord(%s::s_desc, new %s(), kRows_%s, %d, %s, &fCreateInstance<%s>);\n}\n' % (
        c, c, c, c, len(r.fields), base, c))
    o.append('}  // namespace gen_%s\n\n' % r.unit)
    return ''.join(o)


def gen_enum_code(unit, e):
    o = ['// %s%s\nnamespace gen_%s {\n' % (NS, e.name, unit.name)]
    if e.values:
        o.append('const rec::EnumRow kEnum_%s[] = {\n' % e.name)
        for v, label in e.values:
            o.append('    {%d, %s},\n' % (v, cstr(label)))
        o.append('};\n')
    o.append('void regist_enum_%s() {\n' % e.name)
    if e.values:
        o.append('    rec::registerEnumRows(%s, kEnum_%s, %d);\n' % (cstr(NS + e.name), e.name, len(e.values)))
    o.append('}\n}  // namespace gen_%s\n\n' % unit.name)
    return ''.join(o)


CPP_HEAD = (HEADER_NOTE + '// Member offsets come from offsetof on classes with a vtable: GCC and Clang lay\n'
            '// them out without virtual bases, so the offsets are well defined there.\n'
            '#if defined(__GNUC__)\n#pragma GCC diagnostic ignored "-Winvalid-offsetof"\n#endif\n\n'
            '#include <cstddef>\n\n#include "qzservice/FieldParse.h"\n#include "qzservice/TypeManager.h"\n'
            '#include "qzservice/gen/RecordSupport.h"\n#include "qzservice/%s.h"\n%s\n'
            'namespace qzservice {\n\n')


def gen_unit_sources(model, unit):
    """[(file name, text)] for one unit: record/enum code in chunks, then the module functions."""
    refs = ''.join('#include "qzservice/%s.h"\n' % u for u in unit_refs(model, unit))
    chunks = []
    cur, size = [], 0
    for r in unit_records(unit):
        cur.append(gen_record_code(model, r))
        size += len(r.fields) + RECORD_WEIGHT
        if size >= FIELDS_PER_TU:
            chunks.append(cur)
            cur, size = [], 0
    for e in unit_enums(unit):
        cur.append(gen_enum_code(unit, e))
        size += len(e.values) * FIELDS_PER_TU // ENUM_VALUES_PER_TU + 1
        if size >= FIELDS_PER_TU:
            chunks.append(cur)
            cur, size = [], 0
    decls = ['void regist_struct_%s();\n' % r.cls for r in unit_records(unit)]
    decls += ['void regist_enum_%s();\n' % e.name for e in unit_enums(unit)]
    body = []
    for fn, _, items in unit.modules:
        # State: 0 not run, 1 registered (or running), -1 failed part-way.
        lines = ['int %s() {\n    static int s_state = 0;\n    if (s_state != 0) {\n'
                 '        return s_state == 1 ? 0 : -1;\n    }\n    s_state = 1;\n' % fn]
        for dep in model.base_modules(fn):
            lines.append('    %s();  // bases of records registered here\n' % dep)
        steps = []
        for k, it in items:
            if k == 'R':
                steps.append('        {&gen_%s::regist_struct_%s, %d, nullptr},\n' % (unit.name, it.cls, it.id))
            elif it.reg != 'none':
                steps.append('        {&gen_%s::regist_enum_%s, 0, %s},\n' % (unit.name, it.name, cstr(NS + it.name)))
        if steps:
            lines.append('    static const rec::ModuleStep kSteps[] = {\n%s    };\n' % ''.join(steps))
            lines.append('    return rec::runModule(%s, kSteps, %d, s_state);\n}\n\n' % (cstr(fn), len(steps)))
        else:
            lines.append('    return 0;\n}\n\n')
        body.append(''.join(lines))
    # The module functions go with the last chunk.
    last = ''.join(cur) + ''.join(body)
    files = []
    for i, ch in enumerate(chunks):
        text = CPP_HEAD % (unit.name, refs) + ''.join(ch) + '}  // namespace qzservice\n'
        files.append(('%s_%d.cpp' % (unit.name, i), text))
    head = CPP_HEAD % (unit.name, refs) + 'namespace gen_%s {\n%s}  // namespace gen_%s\n\n' % (unit.name, ''.join(decls), unit.name)
    files.append(('%s_%d.cpp' % (unit.name, len(chunks)), head + last + '}  // namespace qzservice\n'))
    return files


def gen_modules(model):
    mods = [(place, fn, u.name) for u in model.units for fn, place, _ in u.modules]
    placed = sorted((m for m in mods if m[0] is not None), key=lambda m: m[0])
    h = [HEADER_NOTE, '#pragma once\n\n#include <cstddef>\n\nnamespace qzservice {\n\n',
         '// A module registration function and its place in the one-time start-up\n'
         '// registration (0: not part of it).\n',
         'struct RecordModule {\n    int place;\n    const char* name;\n    int (*regist)();\n};\n\n',
         '// Every generated module registration function, placed ones first in place order.\n',
         'extern const RecordModule kRecordModules[];\nextern const size_t kRecordModuleCount;\n\n',
         '// Type ids of every generated record, in schema order.\n',
         'extern const int kRecordTypeIds[];\nextern const size_t kRecordTypeCount;\n',
         '// Registry names of every generated enumeration, in schema order.\n',
         'extern const char* const kRecordEnumNames[];\nextern const size_t kRecordEnumCount;\n\n']
    for _, fn, _ in mods:
        h.append('int %s();\n' % fn)
    h.append('\n}  // namespace qzservice\n')
    c = [HEADER_NOTE, '#include "qzservice/RecordModules.h"\n\nnamespace qzservice {\n\n',
         'const RecordModule kRecordModules[] = {\n']
    for place, fn, _ in placed + [m for m in mods if m[0] is None]:
        c.append('    {%d, %s, &%s},\n' % (place or 0, cstr(fn), fn))
    c.append('};\nconst size_t kRecordModuleCount = %d;\n\n' % len(mods))
    ids = [r.id for u in model.units for r in unit_records(u)]
    c.append('const int kRecordTypeIds[] = {%s};\nconst size_t kRecordTypeCount = %d;\n\n' % (
        ', '.join(str(i) for i in ids) if ids else '0', len(ids)))
    ens = [e.name for u in model.units for e in unit_enums(u)]
    c.append('const char* const kRecordEnumNames[] = {%s};\nconst size_t kRecordEnumCount = %d;\n\n' % (
        ', '.join(cstr(NS + n) for n in ens) if ens else 'nullptr', len(ens)))
    c.append('}  // namespace qzservice\n')
    return ''.join(h), ''.join(c)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--schema', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--list', action='store_true')
    args = ap.parse_args()
    try:
        paths = sorted(os.path.join(args.schema, p) for p in os.listdir(args.schema) if p.endswith('.tsv'))
        units = merge_units([read_unit(p) for p in paths])
        model = Model(units)
        w = Writer(model, args.out)
        w.emit('qzservice/records_fwd.h', gen_fwd(model))
        w.emit('qzservice/RecordTypeIds.h', gen_type_ids(model))
        for u in units:
            w.emit('qzservice/%s.h' % u.name, gen_header(model, u))
            for name, text in gen_unit_sources(model, u):
                w.emit('qzservice/' + name, text)
        h, c = gen_modules(model)
        w.emit('qzservice/RecordModules.h', h)
        w.emit('qzservice/RecordModules.cpp', c)
    except SchemaError as e:
        print('gen_records: ' + str(e), file=sys.stderr)
        return 1
    if args.list:
        print(';'.join(sorted(os.path.join(args.out, p) for p in w.files if p.endswith('.cpp'))))
        return 0
    w.flush()
    return 0


if __name__ == '__main__':
    sys.exit(main())
