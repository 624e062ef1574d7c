#!/usr/bin/env python3
"""Generates the operations of the trader-service client from its table.

Usage: gen_client.py --table FILE --out DIR [--list] [--units N]

Reads kvi/schema/rpc_ClientTrader.tsv (its format is described at the top of the
file) and writes, under DIR/kvi/:

  rpc_ClientTrader_ops.inc      callback typedefs and member declarations, included
                                inside the class body by kvi/rpc_KvTraderApi.h
  rpc_ClientTrader_ops_<n>.cpp  the member definitions, split over N units

With --list it prints the .cpp files it would write (';'-separated) and stops.
Files whose content did not change are not rewritten, so a table edit rebuilds
only what it touches. Standard library only.
"""

import argparse
import os
import re
import sys


class TableError(Exception):
    pass


SCALAR_PARAMS = {
    'text': 'std::string',
    'int': 'int',
    'bool': 'bool',
}

IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')


def rec_type(name):
    if name == 'IData':
        return 'qzservice::IDataPtr'
    return 'boost::shared_ptr<qzservice::%s>' % name


class Param(object):
    def __init__(self, key, kind, arg, where):
        self.key = key
        self.kind = kind
        self.arg = arg
        if kind in SCALAR_PARAMS:
            self.decl = SCALAR_PARAMS[kind]
        elif kind == 'rec':
            self.decl = 'const %s&' % rec_type(arg)
        elif kind == 'recs':
            self.decl = 'const std::vector<%s>&' % rec_type(arg)
        elif kind == 'plain':
            self.decl = 'const qzservice::%s&' % arg
        elif kind == 'plainptr':
            self.decl = 'const boost::shared_ptr<qzservice::%s>&' % arg
        elif kind == 'doc':
            self.decl = 'const bson::BSONObj&'
        elif kind == 'enum':
            self.decl = 'const qzservice::%s&' % arg
        elif kind == 'ints':
            self.decl = 'const std::vector<int>&'
        else:
            raise TableError('%s: unknown parameter kind %r' % (where, kind))
        if kind in ('rec', 'recs', 'plain', 'plainptr', 'enum') and not (arg and IDENT.match(arg)):
            raise TableError('%s: parameter kind %s needs a type name' % (where, kind))

    def emit(self, name):
        if self.kind in ('plain', 'plainptr'):
            return 'client_detail::putPlain(p, "%s", %s);' % (self.key, name)
        return 'utils::appendToBuilderV2(p, "%s", %s);' % (self.key, name)


# Result kinds: (value type, field template, default expression or None, callback by value)
def result_value(kind, arg, where):
    if kind == 'err':
        return 'utils::QZError'
    if kind == 'any':
        return 'qzservice::IDataPtr'
    if kind == 'rec':
        return rec_type(arg)
    if kind == 'int':
        return 'int'
    if kind == 'i64':
        return 'long long'
    if kind == 'text':
        return 'std::string'
    if kind == 'bool':
        return 'bool'
    if kind == 'doc':
        return 'bson::BSONObj'
    if kind == 'anys':
        return 'std::vector<qzservice::IDataPtr>'
    if kind == 'recs':
        return 'std::vector<%s>' % rec_type(arg)
    if kind == 'texts':
        return 'std::vector<std::string>'
    if kind == 'doubles':
        return 'std::vector<double>'
    if kind == 'ints':
        return 'std::vector<int>'
    if kind == 'errs':
        return 'std::vector<utils::QZError>'
    raise TableError('%s: unknown result kind %r' % (where, kind))


def split_kind(text):
    if '=' in text:
        kind, arg = text.split('=', 1)
        return kind, arg
    return text, None


class Result(object):
    def __init__(self, key, text, where):
        kind, arg = split_kind(text)
        self.key = key
        self.kind = kind
        if kind == 'err' and key != 'error':
            raise TableError('%s: an err result must be read from "error"' % where)
        if kind == 'map':
            parts = (arg or '').split(',', 1)
            if len(parts) != 2:
                raise TableError('%s: map needs map=K,V' % where)
            kk, ka = split_kind(parts[0])
            vk, va = split_kind(parts[1])
            self.value = 'std::map<%s, %s>' % (result_value(kk, ka, where), result_value(vk, va, where))
            self.field = 'client_detail::Map<%s>("%s")' % (self.value, key)
            self.merged = True
        else:
            if kind in ('rec', 'recs') and not (arg and IDENT.match(arg)):
                raise TableError('%s: result kind %s needs a type name' % (where, kind))
            self.value = result_value(kind, arg, where)
            if kind in ('anys', 'recs', 'texts', 'doubles', 'ints', 'errs'):
                self.field = 'client_detail::List<%s>("%s")' % (self.value, key)
                self.merged = True
            else:
                default = ''
                if kind == 'int':
                    default = ', 2147483647'
                elif kind == 'i64':
                    default = ', 9223372036854775807LL'
                self.field = 'client_detail::Scalar<%s>("%s"%s)' % (self.value, key, default)
                self.merged = False
        self.by_value = kind in ('int', 'i64', 'bool', 'text')

    def callback_decl(self):
        return self.value if self.by_value else 'const %s&' % self.value


class Operation(object):
    def __init__(self, name, forms, params, results, where):
        if not IDENT.match(name):
            raise TableError('%s: bad operation name %r' % (where, name))
        if forms not in ('B', 'A', 'skip'):
            raise TableError('%s: forms must be B, A or skip, not %r' % (where, forms))
        self.name = name
        self.forms = forms
        self.params = []
        self.results = []
        seen = set()
        if params != '-':
            for item in params.split(';'):
                key, _, kind = item.partition(':')
                if not key or not kind:
                    raise TableError('%s: bad parameter %r' % (where, item))
                if key in seen:
                    raise TableError('%s: parameter key %r twice' % (where, key))
                seen.add(key)
                k, arg = split_kind(kind)
                self.params.append(Param(key, k, arg, where))
        seen = set()
        if results != '-':
            for item in results.split(';'):
                key, _, kind = item.partition(':')
                if not key or not kind:
                    raise TableError('%s: bad result %r' % (where, item))
                if key in seen:
                    raise TableError('%s: result key %r twice' % (where, key))
                seen.add(key)
                self.results.append(Result(key, kind, where))
        if not self.results:
            raise TableError('%s: an operation needs at least one result' % where)

    @property
    def callback(self):
        return '%s_Callback' % self.name

    def arg_names(self):
        return ['a%d' % i for i in range(len(self.params))]

    def param_decls(self):
        return ['%s %s' % (p.decl, n) for p, n in zip(self.params, self.arg_names())]

    def output_decls(self):
        return ['%s& o%d' % (r.value, i) for i, r in enumerate(self.results)]


def parse(path):
    includes = []
    ops = []
    names = set()
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip('\n').rstrip('\r')
            if not line.strip() or line.startswith('#'):
                continue
            where = '%s:%d' % (path, lineno)
            cols = line.split('\t')
            if cols[0] == 'I':
                if len(cols) != 2 or not cols[1]:
                    raise TableError('%s: I takes one header' % where)
                includes.append(cols[1])
            elif cols[0] == 'O':
                if len(cols) != 5:
                    raise TableError('%s: O takes 4 columns, found %d' % (where, len(cols) - 1))
                op = Operation(cols[1], cols[2], cols[3], cols[4], where)
                if op.name in names:
                    raise TableError('%s: operation %s twice' % (where, op.name))
                names.add(op.name)
                ops.append(op)
            else:
                raise TableError('%s: unknown tag %r' % (where, cols[0]))
    if not ops:
        raise TableError('%s: no operations' % path)
    return includes, ops


HEADER = '// Generated by kvi/gen/gen_client.py from kvi/schema/rpc_ClientTrader.tsv; do not edit.\n'


def gen_decls(ops):
    out = [HEADER]
    out.append('// Included inside the class body of qzservice::rpc_ClientTrader_client.\n')
    out.append('public:\n')
    for op in ops:
        if op.forms == 'skip':
            continue
        args = ', '.join([r.callback_decl() for r in op.results] + ['bson::BSONObj'])
        out.append('    typedef boost::function<void(%s)> %s;\n' % (args, op.callback))
    out.append('\n')
    for op in ops:
        if op.forms == 'skip':
            out.append('    // %s: not generated (a record it needs is missing).\n' % op.name)
            continue
        if op.forms == 'B':
            decl = op.param_decls() + op.output_decls() + ['bson::BSONObj* err = nullptr',
                                                           'r_uint8 compress = 0']
            out.append('    virtual void %s(%s);\n' % (op.name, ', '.join(decl)))
        decl = op.param_decls() + ['const %s& done' % op.callback, 'r_uint8 compress = 0',
                                   'r_uint32 timeout = 0']
        out.append('    virtual r_int64 %s_async(%s);\n' % (op.name, ', '.join(decl)))
        out.append('    virtual void on_%s(bson::BSONObj reply, bson::BSONObj errorDoc, bool flag, '
                   'const %s& done, int seq);\n' % (op.name, op.callback))
    return ''.join(out)


def gen_params(op, indent):
    lines = []
    lines.append('%snet::RPCParamBuilderPtr b = beginParams("%s");\n' % (indent, op.name))
    if op.params:
        lines.append('%s{\n' % indent)
        lines.append('%s    bson::BSONObjBuilder& p = *b->getParamBuilder();\n' % indent)
        for param, name in zip(op.params, op.arg_names()):
            lines.append('%s    %s\n' % (indent, param.emit(name)))
        lines.append('%s}\n' % indent)
    lines.append('%sb->done();\n' % indent)
    return ''.join(lines)


def gen_defs(op):
    cls = 'rpc_ClientTrader_client'
    out = []
    fields = ', '.join(r.field for r in op.results)
    if op.forms == 'B':
        decl = op.param_decls() + op.output_decls() + ['bson::BSONObj* err', 'r_uint8 compress']
        out.append('void %s::%s(%s) {\n' % (cls, op.name, ', '.join(decl)))
        out.append('    if (!m_client) {\n        noClient(err);\n        return;\n    }\n')
        out.append(gen_params(op, '    '))
        outs = ', '.join('client_detail::out(%s, o%d)' % (r.field, i) for i, r in enumerate(op.results))
        out.append('    client_detail::Access::blocking(*this, "%s", b, compress, err, %s);\n' % (op.name, outs))
        out.append('}\n\n')
    decl = op.param_decls() + ['const %s& done' % op.callback, 'r_uint8 compress', 'r_uint32 timeout']
    out.append('r_int64 %s::%s_async(%s) {\n' % (cls, op.name, ', '.join(decl)))
    out.append('    if (!m_client) {\n')
    out.append('        on_%s(bson::BSONObj(), noClientDocument(), true, done, -1);\n' % op.name)
    out.append('        return -1;\n    }\n')
    out.append(gen_params(op, '    '))
    out.append('    const int seq = nextSequence();\n')
    out.append('    return _emitRequest("%s", b,\n' % op.name)
    out.append('                        [this, done, seq](const bson::BSONObj& r, const bson::BSONObj& e, '
               'const bool& f) { on_%s(r, e, f, done, seq); },\n' % op.name)
    out.append('                        compress, timeout);\n')
    out.append('}\n\n')
    out.append('void %s::on_%s(bson::BSONObj reply, bson::BSONObj errorDoc, bool, const %s& done, '
               'int seq) {\n' % (cls, op.name, op.callback))
    out.append('    client_detail::Access::reply(*this, reply, errorDoc, seq, done, %s);\n' % fields)
    out.append('}\n\n')
    return ''.join(out)


def gen_units(includes, ops, units):
    live = [op for op in ops if op.forms != 'skip']
    per = max(1, (len(live) + units - 1) // units)
    files = {}
    for n in range(units):
        chunk = live[n * per:(n + 1) * per]
        out = [HEADER]
        out.append('#include "kvi/client/rpc_KvTraderApi.h"\n')
        out.append('#include "kvi/client/rpc_ClientTraderCore.h"\n')
        for inc in includes:
            out.append('#include "%s"\n' % inc)
        out.append('\nnamespace qzservice {\n\n')
        for op in chunk:
            out.append(gen_defs(op))
        out.append('}  // namespace qzservice\n')
        files['kvi/rpc_ClientTrader_ops_%d.cpp' % n] = ''.join(out)
    return files


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--table', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--units', type=int, default=2)
    ap.add_argument('--list', action='store_true')
    args = ap.parse_args(argv)
    if args.units < 1:
        sys.stderr.write('--units must be at least 1\n')
        return 2
    cpp = ['kvi/rpc_ClientTrader_ops_%d.cpp' % n for n in range(args.units)]
    if args.list:
        print(';'.join(os.path.join(args.out, p) for p in cpp))
        return 0
    try:
        includes, ops = parse(args.table)
    except (TableError, OSError) as e:
        sys.stderr.write('gen_client.py: %s\n' % e)
        return 1
    files = gen_units(includes, ops, args.units)
    files['kvi/rpc_ClientTrader_ops.inc'] = gen_decls(ops)
    for rel, text in sorted(files.items()):
        write_if_changed(os.path.join(args.out, rel), text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
