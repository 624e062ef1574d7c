#!/usr/bin/env python3
"""Generates the public structs of namespace kvi and their converters.

Input: every kvi/schema/KvStructs*.tsv (file-name order), and the record schema
(qzservice/schema/*.tsv) to learn which record classes and members exist.
Output (under --out):
  kvi/KvStructs.h            public header, standard library only
  kvi/Translator.h           converter declarations (inside the library)
  kvi/Translator_gen_<x>.cpp one unit per table file

A converter whose record class or source member does not exist is an error, like any
other fault of a table: a public struct is never left without its converter quietly.
See kvi/schema/README.md for the table format.
"""
import argparse
import json
import os
import re
import sys

OUT_SUBDIR = 'kvi'


class TableError(Exception):
    pass


# ---------------------------------------------------------------- record schema

class Record:
    def __init__(self, name, module, base_id):
        self.name = name
        self.module = module
        self.base_id = base_id
        self.base = None
        self.fields = {}  # member -> (kind, type text)


def load_records(schema_dir):
    records = {}
    by_id = {}
    if not schema_dir or not os.path.isdir(schema_dir):
        return records
    for fn in sorted(os.listdir(schema_dir)):
        if not fn.endswith('.tsv'):
            continue
        module = fn.split('.')[0]
        cur = None
        with open(os.path.join(schema_dir, fn), encoding='utf-8') as f:
            for line in f:
                line = line.rstrip('\n')
                if not line or line.startswith('#'):
                    continue
                cols = line.split('\t')
                tag = cols[0]
                if tag in ('R', 'O') and len(cols) >= 4:
                    tid, cls, base = cols[1], cols[2], cols[3]
                    rec = records.get(cls)
                    if rec is None:
                        rec = Record(cls, module, base)
                        records[cls] = rec
                    if tag == 'R':
                        rec.module = module
                        rec.base_id = base
                    by_id[tid] = cls
                    cur = rec if tag == 'R' else None
                elif tag == 'F' and cur is not None and len(cols) >= 5:
                    try:
                        typ = json.loads(cols[4])
                    except ValueError:
                        typ = cols[4]
                    cur.fields[cols[2]] = (cols[3], typ)
                elif tag in ('M', 'E', 'V', 'C'):
                    if tag != 'V':
                        cur = None
    for rec in records.values():
        if rec.base_id and rec.base_id != '-':
            rec.base = by_id.get(rec.base_id)
    return records


def record_member(records, cls, member):
    seen = set()
    while cls and cls in records and cls not in seen:
        seen.add(cls)
        rec = records[cls]
        if member in rec.fields:
            return rec.fields[member]
        cls = rec.base
    return None


def record_bases(records, cls):
    out = []
    seen = set()
    cls = records[cls].base if cls in records else None
    while cls and cls in records and cls not in seen:
        seen.add(cls)
        out.append(cls)
        cls = records[cls].base
    return out


def pointee_class(typ):
    m = re.match(r'^(?:qzservice::)?(\w+?)Ptr$', str(typ).strip())
    if m:
        return m.group(1)
    m = re.match(r'^(?:boost|std)::shared_ptr<\s*(?:qzservice::)?(\w+)\s*>$', str(typ).strip())
    if m:
        return m.group(1)
    m = re.match(r'^(?:qzservice::)?(\w+)$', str(typ).strip())
    if m:
        return m.group(1)
    return None


# ---------------------------------------------------------------- table

TEXT_RE = re.compile(r'^text(\d+)$')
SIMPLE_TYPES = {'int': 'int32_t', 'int64': 'int64_t', 'double': 'double', 'bool': 'bool',
                'char': 'char', 'enum': 'int32_t'}
NUM_RE = re.compile(r'^-?(\d+(\.\d*)?([eE][-+]?\d+)?|0x[0-9a-fA-F]+)$')
CHAR_RE = re.compile(r"^'(\\.|[^'\\])'$")
RULES = ('copy', 'digits', 'decimal', 'ifset', 'accountId', 'accountKey', 'account', 'hand')
IDENT_RE = re.compile(r'^[A-Za-z_]\w*$')
SOURCE_RE = re.compile(r'^[A-Za-z_]\w*((->|\.)[A-Za-z_]\w*)*$')


class Member:
    def __init__(self, name, typ, default, where):
        self.name = name
        self.typ = typ
        self.default = default
        self.where = where
        self.text_cap = None
        self.enum_name = None
        self.decl = None
        m = TEXT_RE.match(typ)
        if m:
            self.kind = 'text'
            self.text_cap = int(m.group(1))
            if self.text_cap < 2:
                raise TableError('%s: text capacity must be at least 2' % where)
        elif typ in SIMPLE_TYPES:
            self.kind = typ
        elif typ.startswith('enum:'):
            self.kind = 'enumName'
            self.enum_name = typ[5:]
            if not IDENT_RE.match(self.enum_name):
                raise TableError('%s: bad enumeration name %r' % (where, self.enum_name))
        elif typ.startswith('decl:'):
            self.kind = 'decl'
            self.decl = typ[5:]
            if self.decl.count('@') != 1:
                raise TableError('%s: a decl type names the member exactly once as @' % where)
        else:
            raise TableError('%s: unknown member type %r' % (where, typ))
        self.check_default()

    def decl_array_dims(self):
        m = re.match(r'^(.*?)\s*@\s*((?:\[\d+\])+)\s*$', self.decl or '')
        if not m:
            return None, []
        return m.group(1).strip(), [int(x) for x in re.findall(r'\[(\d+)\]', m.group(2))]

    def check_default(self):
        d = self.default
        w = self.where
        if self.kind == 'text':
            if d == 'empty':
                return
            if d.startswith('"'):
                try:
                    s = json.loads(d)
                except ValueError:
                    raise TableError('%s: bad text default %s' % (w, d))
                if not isinstance(s, str) or len(s.encode('utf-8')) > self.text_cap - 1:
                    raise TableError('%s: text default does not fit' % w)
                return
            raise TableError('%s: text default must be empty or a JSON text' % w)
        if self.kind == 'decl':
            base, dims = self.decl_array_dims()
            if d in ('none', 'unset'):
                return
            if d == 'empty':
                if base == 'char' and len(dims) >= 1:
                    return
                raise TableError('%s: default empty needs a char array' % w)
            if dims and self.numeric_literal(d):
                return
            raise TableError('%s: bad default %r for a decl member' % (w, d))
        if d == 'unset':
            return
        if d == 'none' or d == 'empty':
            raise TableError('%s: default %r does not fit type %s' % (w, d, self.typ))
        if not self.numeric_literal(d):
            raise TableError('%s: bad default %r' % (w, d))
        if self.kind in ('int', 'enum', 'int64', 'char', 'enumName') and d == 'DBL_MAX':
            raise TableError('%s: DBL_MAX for an integer member' % w)
        if self.kind == 'bool' and d not in ('true', 'false', '0', '1'):
            raise TableError('%s: bad bool default %r' % (w, d))

    @staticmethod
    def numeric_literal(d):
        return d in ('DBL_MAX', 'INT_MAX', 'true', 'false') or bool(NUM_RE.match(d)) or bool(CHAR_RE.match(d))

    def cpp_type_decl(self):
        if self.kind == 'text':
            return 'char %s[%d];' % (self.name, self.text_cap)
        if self.kind == 'enumName':
            return '%s %s;' % (self.enum_name, self.name)
        if self.kind == 'decl':
            return self.decl.replace('@', self.name) + ';'
        return '%s %s;' % (SIMPLE_TYPES[self.kind], self.name)

    def value_expr(self, d):
        if d == 'DBL_MAX':
            v = 'DBL_MAX'
        elif d == 'INT_MAX':
            v = 'INT_MAX'
        elif d in ('true', 'false'):
            v = d
        else:
            v = d
        return v

    def ctor_stmts(self):
        n = self.name
        d = self.default
        if self.kind == 'text':
            if d == 'empty':
                return ['%s[0] = \'\\0\';' % n]
            s = json.loads(d)
            b = s.encode('utf-8')
            return ['std::memcpy(%s, %s, %d);' % (n, c_string(b), len(b) + 1)]
        if self.kind == 'decl':
            base, dims = self.decl_array_dims()
            if d == 'none':
                return []
            if d == 'empty':
                if len(dims) == 1:
                    return ['%s[0] = \'\\0\';' % n]
                return ['for (auto& e : %s) e[0] = \'\\0\';' % n]
            if d == 'unset':
                d = '0'
                if not dims:
                    return ['%s = {};' % n]
            v = self.value_expr(d)
            if base and not base.startswith(('int', 'double', 'float', 'char', 'bool', 'long', 'unsigned')):
                v = 'static_cast<%s>(%s)' % (base, v)
            if len(dims) == 1:
                return ['for (auto& e : %s) e = %s;' % (n, v)]
            return ['for (auto& row : %s) for (auto& e : row) e = %s;' % (n, v)]
        if d == 'unset':
            d = '0'
        v = self.value_expr(d)
        if self.kind == 'enumName':
            return ['%s = static_cast<%s>(%s);' % (n, self.enum_name, v)]
        if self.kind == 'bool':
            return ['%s = %s;' % (n, 'true' if v in ('true', '1') else 'false')]
        if self.kind == 'char':
            return ['%s = static_cast<char>(%s);' % (n, v)]
        if self.kind in ('int', 'enum'):
            return ['%s = static_cast<int32_t>(%s);' % (n, v)]
        if self.kind == 'int64':
            return ['%s = static_cast<int64_t>(%s);' % (n, v)]
        return ['%s = %s;' % (n, v)]


class Struct:
    def __init__(self, name, extends, where, order):
        self.name = name
        self.extends = extends
        self.where = where
        self.order = order
        self.own = []
        self.members = []  # resolved list (base members first)


class Fill:
    def __init__(self, member, rule, source, where):
        self.member = member
        self.rule = rule
        self.source = source
        self.where = where


class Converter:
    def __init__(self, struct, record, forms, hand, where, unit):
        self.struct = struct
        self.record = record
        self.forms = forms
        self.hand = hand
        self.where = where
        self.unit = unit
        self.fills = []


def c_string(b):
    out = '"'
    for ch in b:
        c = chr(ch)
        if c == '"' or c == '\\':
            out += '\\' + c
        elif 32 <= ch < 127 and c != '?':
            out += c
        else:
            out += '\\%03o' % ch
    return out + '"'


def unit_name(path):
    base = os.path.basename(path)
    mid = base[len('KvStructs'):-len('.tsv')].strip('.')
    return mid if mid else 'common'


def load_tables(schema_dir):
    paths = sorted(os.path.join(schema_dir, p) for p in os.listdir(schema_dir)
                   if p.startswith('KvStructs') and p.endswith('.tsv'))
    structs = {}
    order = []
    convs = []
    units = []
    decls = []
    for path in paths:
        unit = unit_name(path)
        if not re.match(r'^\w+$', unit):
            raise TableError('%s: file name must be KvStructs[.<word>].tsv' % path)
        units.append(unit)
        cur_s = None
        cur_c = None
        with open(path, encoding='utf-8') as f:
            for no, line in enumerate(f, 1):
                line = line.rstrip('\n').rstrip('\r')
                where = '%s:%d' % (os.path.basename(path), no)
                if not line.strip() or line.lstrip().startswith('#'):
                    continue
                cols = line.split('\t')
                tag = cols[0]
                if tag == 'S':
                    if len(cols) not in (2, 3) or not IDENT_RE.match(cols[1]):
                        raise TableError('%s: S <Struct> [extends=<Struct>]' % where)
                    ext = None
                    if len(cols) == 3:
                        if not cols[2].startswith('extends='):
                            raise TableError('%s: unknown S option %r' % (where, cols[2]))
                        ext = cols[2][len('extends='):]
                        if ext not in structs:
                            raise TableError('%s: extends unknown (or later) struct %s' % (where, ext))
                    if cols[1] in structs:
                        raise TableError('%s: struct %s defined twice' % (where, cols[1]))
                    cur_s = Struct(cols[1], ext, where, len(order))
                    structs[cols[1]] = cur_s
                    order.append(cur_s)
                    cur_c = None
                elif tag == 'M':
                    if cur_s is None or cur_c is not None:
                        raise TableError('%s: M outside a struct (after S, before any C)' % where)
                    if len(cols) != 4 or not IDENT_RE.match(cols[1]):
                        raise TableError('%s: M <member> <type> <default>' % where)
                    cur_s.own.append(Member(cols[1], cols[2], cols[3], where))
                elif tag == 'C':
                    if len(cols) not in (4, 5):
                        raise TableError('%s: C <Struct> <RecordClass> <forms> [hand=<function>]' % where)
                    if cols[1] not in structs:
                        raise TableError('%s: converter for unknown struct %s' % (where, cols[1]))
                    if cols[3] not in ('typed', 'shared', 'typed+shared', 'internal'):
                        raise TableError('%s: forms must be typed, shared, typed+shared or internal' % where)
                    if not IDENT_RE.match(cols[2]):
                        raise TableError('%s: bad record class %r' % (where, cols[2]))
                    hand = None
                    if len(cols) == 5:
                        if not cols[4].startswith('hand=') or not IDENT_RE.match(cols[4][5:]):
                            raise TableError('%s: unknown C option %r' % (where, cols[4]))
                        hand = cols[4][5:]
                    cur_c = Converter(cols[1], cols[2], cols[3], hand, where, unit)
                    convs.append(cur_c)
                    cur_s = None
                elif tag == 'F':
                    if cur_c is None:
                        raise TableError('%s: F outside a converter' % where)
                    if len(cols) != 4:
                        raise TableError('%s: F <member> <rule> <source>' % where)
                    if cols[2] not in RULES:
                        raise TableError('%s: unknown rule %r' % (where, cols[2]))
                    src = cols[3]
                    if src != '-' and not SOURCE_RE.match(src):
                        raise TableError('%s: bad source %r' % (where, src))
                    if cols[2] == 'hand' and src != '-':
                        raise TableError('%s: a hand member has source -' % where)
                    if cols[2] == 'hand' and cur_c.hand is None:
                        raise TableError('%s: hand member but the C line names no hand function' % where)
                    if cols[2] in ('copy', 'digits', 'decimal', 'ifset', 'account') and src == '-':
                        raise TableError('%s: rule %s needs a source' % (where, cols[2]))
                    cur_c.fills.append(Fill(cols[1], cols[2], src, where))
                elif tag == 'D':
                    if len(cols) != 2 or not cols[1].rstrip().endswith(';'):
                        raise TableError('%s: D <C++ declaration ending in ;>' % where)
                    decls.append(cols[1].strip())
                    cur_s = None
                    cur_c = None
                else:
                    raise TableError('%s: unknown line tag %r' % (where, tag))
    # resolve members
    for s in order:
        if s.extends:
            s.members = list(structs[s.extends].members) + s.own
        else:
            s.members = list(s.own)
        names = set()
        for m in s.members:
            if m.name in names:
                raise TableError('%s: member %s declared twice in %s' % (m.where, m.name, s.name))
            names.add(m.name)
    # check converters against their structs
    pairs = {}
    for c in convs:
        if (c.record, c.struct) in pairs:
            raise TableError('%s: a second converter %s -> %s (first at %s)'
                             % (c.where, c.record, c.struct, pairs[(c.record, c.struct)]))
        pairs[(c.record, c.struct)] = c.where
    for c in convs:
        s = structs[c.struct]
        idx = {m.name: i for i, m in enumerate(s.members)}
        last = -1
        seen = set()
        for fl in c.fills:
            if fl.member not in idx:
                raise TableError('%s: %s has no member %s' % (fl.where, s.name, fl.member))
            if fl.member in seen:
                raise TableError('%s: member %s filled twice' % (fl.where, fl.member))
            seen.add(fl.member)
            if idx[fl.member] < last:
                raise TableError('%s: F lines must follow the struct order (%s)' % (fl.where, fl.member))
            last = idx[fl.member]
            m = s.members[idx[fl.member]]
            if fl.rule in ('digits', 'decimal', 'accountId', 'accountKey') and m.kind != 'text':
                raise TableError('%s: rule %s needs a text member' % (fl.where, fl.rule))
    return order, structs, convs, units, decls


# ---------------------------------------------------------------- converter code

def split_path(src):
    """'a->b.c->d' -> (guards ['rec.a', 'rec.a->b.c'], 'rec.a->b.c->d')."""
    parts = src.split('->')
    guards = []
    acc = 'rec.' + parts[0]
    for p in parts[1:]:
        guards.append(acc)
        acc = acc + '->' + p
    return guards, acc


def check_source(records, cls, src):
    """Returns None when every step of the path is known (or not checkable), else a reason."""
    segs = re.split(r'(->|\.)', src)
    names = segs[0::2]
    cur = cls
    for i, name in enumerate(names):
        if cur is None or cur not in records:
            return None
        info = record_member(records, cur, name)
        if info is None:
            return 'record %s has no member %s' % (cur, name)
        cur = pointee_class(info[1]) if i + 1 < len(names) else None
    return None


def path_modules(records, cls, src):
    """Modules of the records that a source path passes through."""
    mods = set()
    names = re.split(r'->|\.', src)
    cur = cls
    for name in names[:-1]:
        if cur is None or cur not in records:
            break
        info = record_member(records, cur, name)
        if info is None:
            break
        cur = pointee_class(info[1])
        if cur in records:
            mods.add(records[cur].module)
            for b in record_bases(records, cur):
                mods.add(records[b].module)
    return mods


def number_assign(m, target, expr):
    k = m.kind
    if k in ('int', 'enum'):
        return '%s = detail::toInt32(%s);' % (target, expr)
    if k == 'enumName':
        return '%s = static_cast<%s>(detail::toInt32(%s));' % (target, m.enum_name, expr)
    if k == 'int64':
        return '%s = detail::toInt64(%s);' % (target, expr)
    if k == 'double':
        return '%s = static_cast<double>(%s);' % (target, expr)
    if k == 'bool':
        return '%s = static_cast<bool>(%s);' % (target, expr)
    if k == 'char':
        return '%s = static_cast<char>(detail::toInt32(%s));' % (target, expr)
    if k == 'decl':
        if m.decl.strip().startswith('std::vector'):
            return '%s.assign(%s.begin(), %s.end());' % (target, expr, expr)
        return '%s = %s;' % (target, expr)
    raise TableError('no number rule for %s' % k)


def fill_code(m, fl):
    t = 'out.' + m.name
    rule = fl.rule
    if rule == 'hand':
        return []
    if rule in ('accountId', 'accountKey'):
        acc = 'm_accountInfo' if fl.source == '-' else fl.source
        guards, expr = split_path(acc)
        guards.append(expr)
        if rule == 'accountId':
            body = 'detail::copyAccountId(%s, sizeof(%s), *%s);' % (t, t, expr)
        else:
            body = 'detail::copyText(%s, sizeof(%s), %s->getKey());' % (t, t, expr)
        return [(guards, body)]
    guards, expr = split_path(fl.source)
    if rule == 'digits':
        body = 'detail::copyDigits(%s, sizeof(%s), %s);' % (t, t, expr)
    elif rule == 'decimal':
        body = 'detail::copyDecimal(%s, sizeof(%s), static_cast<long long>(%s));' % (t, t, expr)
    elif m.kind == 'text':
        body = 'detail::copyText(%s, sizeof(%s), %s);' % (t, t, expr)
    else:
        body = number_assign(m, t, expr)
    if rule == 'ifset':
        body = 'if (!detail::isUnset(%s)) %s' % (expr, body)
    return [(guards, body)]


def emit_guarded(lines, items):
    for guards, body in items:
        if guards:
            lines.append('    if (%s) %s' % (' && '.join(guards), body))
        else:
            lines.append('    ' + body)


def typed_sig(c):
    if c.forms == 'shared':
        return 'static void to_kvi_struct(const qzservice::%s& rec, kvi::%s& out)' % (c.record, c.struct)
    if c.forms == 'internal':
        return 'void fill_kvi_struct(const qzservice::%s& rec, kvi::%s& out)' % (c.record, c.struct)
    return 'void to_kvi_struct(const qzservice::%s& rec, kvi::%s& out)' % (c.record, c.struct)


def shared_sig(struct):
    return 'void to_kvi_struct(const qzservice::IDataPtr& rec, kvi::%s& out)' % struct


def hand_sig(c):
    return 'void %s(const qzservice::%s& rec, kvi::%s& out)' % (c.hand, c.record, c.struct)


def has_typed(c):
    return c.forms in ('typed', 'typed+shared', 'internal')


def generate(order, structs, convs, units, decls, records, warn):
    # every converter reads a record class and members that exist
    for c in convs:
        if c.record not in records:
            raise TableError('%s: record class %s does not exist' % (c.where, c.record))
        if not records[c.record].fields and not record_bases(records, c.record) and c.fills:
            raise TableError('%s: record class %s has no fields' % (c.where, c.record))
        for fl in c.fills:
            source = fl.source
            if source == '-':
                if fl.rule not in ('accountId', 'accountKey'):
                    continue
                source = 'm_accountInfo'
            reason = check_source(records, c.record, source)
            if reason:
                raise TableError('%s: converter %s -> kvi::%s: %s' % (c.where, c.record, c.struct, reason))
    live = convs

    # ---- public header
    h = []
    h.append('// Generated by kvi/gen/gen_structs.py from kvi/schema/KvStructs*.tsv. Do not edit.')
    h.append('// Public structs of the trading API: standard library only.')
    h.append('#pragma once')
    h.append('')
    for inc in ('<cfloat>', '<climits>', '<cstdint>', '<cstring>', '<string>', '<vector>'):
        h.append('#include %s' % inc)
    h.append('')
    h.append('#include "kvi/KvEnums.h"')
    h.append('#include "kvi/KvError.h"')
    h.append('')
    h.append('namespace kvi {')
    for s in order:
        h.append('')
        h.append('struct %s {' % s.name)
        for m in s.members:
            note = '  // no documented default; starts at 0' if m.default == 'unset' else ''
            h.append('    ' + m.cpp_type_decl() + note)
        h.append('')
        ctor = []
        for m in s.members:
            ctor.extend(m.ctor_stmts())
        if ctor:
            h.append('    %s() {' % s.name)
            for st in ctor:
                h.append('        ' + st)
            h.append('    }')
        else:
            h.append('    %s() {}' % s.name)
        h.append('};')
    h.append('')
    h.append('}  // namespace kvi')
    h.append('')
    header = '\n'.join(h)

    # ---- translator header
    modules = set()
    for c in live:
        modules.add(records[c.record].module)
        for b in record_bases(records, c.record):
            modules.add(records[b].module)
    t = []
    t.append('// Generated by kvi/gen/gen_structs.py from kvi/schema/KvStructs*.tsv. Do not edit.')
    t.append('// Converters from service records to the public structs.')
    t.append('#pragma once')
    t.append('')
    t.append('#include <cstddef>')
    t.append('')
    t.append('#include "kvi/KvStructs.h"')
    t.append('#include "qzservice/IData.h"')
    t.append('#include "qzservice/records_fwd.h"')
    t.append('')
    t.append('namespace kvi {')
    t.append('')
    shared_structs = []
    for c in live:
        if has_typed(c):
            t.append(typed_sig(c) + ';')
        if 'shared' in c.forms and c.struct not in shared_structs:
            shared_structs.append(c.struct)
    t.append('')
    for st in shared_structs:
        t.append(shared_sig(st) + ';')
    t.append('')
    hands = []
    for c in live:
        if c.hand and (c.hand, c.record, c.struct) not in hands:
            hands.append((c.hand, c.record, c.struct))
            t.append(hand_sig(c) + ';')
    t.append('')
    if decls:
        t.append('// Hand-written converters.')
        t.extend(decls)
        t.append('')
    t.append('}  // namespace kvi')
    t.append('')
    trans_h = '\n'.join(t)

    # ---- units
    unit_src = {}
    for u in units:
        ucs = [c for c in live if c.unit == u]
        mods = set()
        for c in ucs:
            mods.add(records[c.record].module)
            for b in record_bases(records, c.record):
                mods.add(records[b].module)
            for fl in c.fills:
                if fl.rule in ('accountId', 'accountKey'):
                    acc = 'm_accountInfo' if fl.source == '-' else fl.source
                    mods |= path_modules(records, c.record, acc + '->x')
                elif fl.source != '-':
                    mods |= path_modules(records, c.record, fl.source)
        src = []
        src.append('// Generated by kvi/gen/gen_structs.py from kvi/schema/KvStructs.%s.tsv. Do not edit.' % u
                   if u != 'common' else
                   '// Generated by kvi/gen/gen_structs.py from kvi/schema/KvStructs.tsv. Do not edit.')
        src.append('#include "kvi/Translator.h"')
        src.append('#include "kvi/structs/TranslatorUtil.h"')
        for mod in sorted(mods):
            src.append('#include "qzservice/%s.h"' % mod)
        src.append('')
        src.append('namespace kvi {')
        for c in ucs:
            s = structs[c.struct]
            mem = {m.name: m for m in s.members}
            src.append('')
            src.append(typed_sig(c) + ' {')
            # a record derived from one that has a converter into the same struct
            # begins with that converter
            for b in record_bases(records, c.record):
                if any(o.record == b and o.struct == c.struct and has_typed(o) for o in live):
                    base_c = [o for o in live if o.record == b and o.struct == c.struct and has_typed(o)][0]
                    fn = 'fill_kvi_struct' if base_c.forms == 'internal' else 'to_kvi_struct'
                    src.append('    %s(static_cast<const qzservice::%s&>(rec), out);' % (fn, b))
                    break
            items = []
            for fl in c.fills:
                items.extend(fill_code(mem[fl.member], fl))
            emit_guarded(src, items)
            if c.hand:
                src.append('    %s(rec, out);' % c.hand)
            if not items and not c.hand:
                src.append('    (void)rec;')
                src.append('    (void)out;')
            src.append('}')
        for st in shared_structs:
            owners = [c for c in live if c.struct == st and 'shared' in c.forms]
            if owners[0].unit != u:
                continue
            # most derived record first, so a derived record takes its own converter
            owners.sort(key=lambda c: -len(record_bases(records, c.record)))
            src.append('')
            src.append(shared_sig(st) + ' {')
            src.append('    if (!rec) return;')
            for c in owners:
                fn = 'fill_kvi_struct' if c.forms == 'internal' else 'to_kvi_struct'
                src.append('    if (const auto* p = dynamic_cast<const qzservice::%s*>(rec.get())) {' % c.record)
                src.append('        %s(*p, out);' % fn)
                src.append('        return;')
                src.append('    }')
            src.append('}')
        src.append('')
        src.append('}  // namespace kvi')
        src.append('')
        unit_src[u] = '\n'.join(src)
    return header, trans_h, unit_src


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--schema', required=True, help='folder of KvStructs*.tsv')
    ap.add_argument('--records', default='', help='record schema folder (qzservice/schema)')
    ap.add_argument('--out', required=True)
    ap.add_argument('--list', action='store_true', help='print the generated sources (; separated)')
    args = ap.parse_args()
    warnings = []
    try:
        order, structs, convs, units, decls = load_tables(args.schema)
        records = load_records(args.records)
        header, trans_h, unit_src = generate(order, structs, convs, units, decls, records, warnings.append)
    except TableError as e:
        sys.stderr.write('gen_structs: error: %s\n' % e)
        return 1
    outdir = os.path.join(args.out, OUT_SUBDIR)
    cpps = [os.path.join(outdir, 'Translator_gen_%s.cpp' % u) for u in units]
    if args.list:
        for w in warnings:
            sys.stderr.write('gen_structs: warning: %s\n' % w)
        sys.stdout.write(';'.join(cpps))
        return 0
    write_if_changed(os.path.join(outdir, 'KvStructs.h'), header)
    write_if_changed(os.path.join(outdir, 'Translator.h'), trans_h)
    for u, p in zip(units, cpps):
        write_if_changed(p, unit_src[u])
    return 0


if __name__ == '__main__':
    sys.exit(main())
