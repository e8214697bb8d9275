#!/usr/bin/env python3
"""The tree tests against planted files: each check must report every violation of its table
(failing, and naming the file and line) and pass every allowed form.

    planted.py CHECK [SCRIPTS_DIR]

Each case is a small tree of its own in a temporary folder; the check (scripts/check-...) runs
on it as CTest runs it on the real tree. Prints one line per case and fails when a check
passes a violation or reports an allowed form.
"""
import os
import subprocess
import sys
import tempfile

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')

# A case: what it shows, the files of its tree, and for a violation the texts the report must
# hold (the file and line it names).
OWN_COMMITS = {
    'script': 'check-own-commits',
    'caught': [
        ('the statement END', {'src/members/x.cpp': 'void f() { rt::sqlca().execute(QStringLiteral("END")); }\n'},
         ['members/x.cpp:1', 'END']),
        ('END TRANSACTION in small letters', {'src/members/x.cpp': '\nvoid f() { sqlca.execute("end transaction;"); }\n'},
         ['members/x.cpp:2']),
        ('END after another statement of the text',
         {'src/members/x.cpp': 'void f() { c.exec("update sell_user set bz = 1 ; End"); }\n'}, ['members/x.cpp:1']),
        ('END TRANSACTION in a raw text', {'src/members/x.cpp': 'auto s = R"(END TRANSACTION)";\n'}, ['members/x.cpp:1']),
        ('END first in a list of statement texts',
         {'src/members/x.cpp': 'const char *const steps[] = {"END", "update sell_user set bz = 1"};\n'}, ['members/x.cpp:1']),
        ('the statement COMMIT', {'src/members/x.cpp': 'void f() { rt::sqlca().execute("COMMIT"); }\n'}, ['members/x.cpp:1']),
        ('a commit through a pointer',
         {'src/members/x.cpp': 'void f() {\n    rt::Transaction *t = &rt::sqlca();\n    t->commit();\n}\n'},
         ['members/x.cpp:3', 't->commit()']),
        ('a rollback through a pointer of a deduced type',
         {'src/members/x.cpp': 'void f() {\n    auto *t = &rt::sqlca();\n    t->rollback();\n}\n'}, ['members/x.cpp:3']),
        ('a commit through the address in parentheses', {'src/members/x.cpp': 'void f() { (&rt::sqlca())->commit(); }\n'},
         ['members/x.cpp:1']),
        ('a commit through a second reference of another reference',
         {'src/members/x.cpp': 'void f() {\n    auto &db = rt::sqlca();\n    auto &again = db;\n    again.commit();\n}\n'},
         ['members/x.cpp:4', 'again.commit()']),
        ('a commit through a reference of another type name',
         {'src/members/x.cpp': 'using Db = rt::Transaction;\nvoid f() {\n    Db &t = rt::sqlca();\n    t.commit();\n}\n'},
         ['members/x.cpp:4']),
        ('a commit through a function that returns the transaction',
         {'src/members/x.cpp': 'rt::Transaction &db() { return rt::sqlca(); }\nvoid f() { db().commit(); }\n'},
         ['members/x.cpp:2']),
        ('a rollback through a parameter', {'src/members/x.cpp': 'void f(rt::Transaction &t) { t.rollback(); }\n'},
         ['members/x.cpp:1']),
        ('a commit through a member reference',
         {'src/members/x.h': 'struct S {\n    rt::Transaction &t_;\n    void f() { t_.commit(); }\n};\n'}, ['members/x.h:3']),
        ('a disconnect outside the runtime', {'src/members/x.cpp': 'void f() { rt::sqlca().disconnect(); }\n'},
         ['members/x.cpp:1', 'disconnect']),
        ('a disconnect through the local name sqlca',
         {'src/cardmgmt/x.cpp': 'void f() {\n    rt::Transaction &sqlca = rt::sqlca();\n    sqlca.disconnect();\n}\n'},
         ['cardmgmt/x.cpp:3']),
        ('a disconnect spaced out', {'src/members/x.cpp': 'void f() { rt::sqlca() . disconnect ( ); }\n'},
         ['members/x.cpp:1']),
        ('a disconnect by a handler that is not listed',
         {'src/app/backup_copy.cpp': 'void f() { rt::sqlca().disconnect(); }\n'}, ['app/backup_copy.cpp:1']),
        ('SQL handed to the raw connection',
         {'src/members/x.cpp': 'void f() {\n    sqlite3_exec(rt::sqlca().handle(), "update sell_user set bz = 1", nullptr,\n'
                               '                 nullptr, nullptr);\n}\n'},
         ['members/x.cpp:2', 'handle()', 'sqlite3_exec']),
        ('the raw connection kept for later', {'src/members/x.cpp': 'void f() { sqlite3 *h = rt::sqlca().handle(); }\n'},
         ['members/x.cpp:1']),
        ('a Change with no statement of its own', {'src/members/x.cpp': 'void f() { Change().commit(); }\n'},
         ['members/x.cpp:1']),
    ],
    'allowed': [
        ('a Change committed and rolled back',
         {'src/members/x.cpp': 'void f() {\n    Change c;\n    c.exec("update t set a = 1");\n    if (!c.commit()) return;\n'
                               '    Change d;\n    d.roll_back();\n}\n'}),
        ('a Change through a pointer', {'src/members/x.cpp': 'void f() { Change c; Change *p = &c; p->commit(); }\n'}),
        ('a Change committed after a test of the transaction',
         {'src/members/x.cpp': 'void f() { Change c; if (rt::sqlca().isConnected() && c.commit()) return; }\n'}),
        ('the runtime ends its own work',
         {'src/runtime/transaction.cpp': 'void T::commit() { endWork("COMMIT"); sqlite3_exec(handle(), "END", 0, 0, 0); }\n'}),
        ('the commit step commits', {'src/core/change.cpp': 'bool Change::commit() { rt::sqlca().commit(); return true; }\n'}),
        ('the compaction disconnects',
         {'src/app/compact_db.cpp': 'void f() {\n    rt::Transaction &sqlca = rt::sqlca();\n    sqlca.disconnect();\n}\n'}),
        ('the restore disconnects',
         {'src/settings/restore_copy.cpp': 'void f() {\n    rt::Transaction &sqlca = rt::sqlca();\n'
                                           '    if (sqlca.isConnected()) sqlca.disconnect();\n}\n'}),
        ('other objects disconnect',
         {'src/settlement/x.cpp': 'void F::g() { ole_1.disconnect(); reply->disconnect(&loop); disconnect(); }\n'}),
        ('"end" as the name of a bound value, END inside a statement',
         {'src/mainwindow/x.cpp': 'rt::Params p = {{QStringLiteral("start"), a}, {QStringLiteral("end"), b}};\n'
                                  'auto s = "select case when bz = 1 then 1 else 0 end from lsz";\n'
                                  'auto t = "update t set a = 1 where ending = 2";\n'}),
        ('a comment that names the forbidden forms',
         {'src/members/x.cpp': '// sqlca.commit(), t->rollback(), "END" and handle() end every window\'s work.\n'
                               '/* rt::sqlca().disconnect(); */\n'}),
    ],
}

FOLDER_ORDER = {
    'script': 'check-folder-cycles',
    'base': {'src/core/globals.h': '', 'src/earning/add_points.h': '', 'src/members/member_record.h': '',
             'src/runtime/datawindow/datawindow.h': '', 'src/runtime/transaction.h': '', 'src/shared/receipt.h': '',
             'src/export/report/f_dw2excel.h': '', 'src/export/biff8/book.h': '', 'src/export/xlsbase/base.h': ''},
    'caught': [
        ('the spreadsheet writer includes core/', {'src/export/report/x.cpp': '#include "core/globals.h"\n'},
         ['export/report/x.cpp:1', 'core']),
        ('the runtime includes core/', {'src/runtime/x.cpp': '#include "runtime/transaction.h"\n#include "core/globals.h"\n'},
         ['runtime/x.cpp:2']),
        ('core/ includes a subsystem', {'src/core/x.cpp': '#include "earning/add_points.h"\n'}, ['core/x.cpp:1']),
        ('shared/ includes a subsystem that uses it', {'src/shared/x.cpp': '#include "earning/add_points.h"\n'},
         ['shared/x.cpp:1']),
        ('a lower subsystem includes a higher one', {'src/card/x.cpp': '#include "members/member_record.h"\n'},
         ['card/x.cpp:1']),
        ('the include in angle brackets', {'src/export/report/x.cpp': '#include <core/globals.h>\n'},
         ['export/report/x.cpp:1']),
        ('the include by a relative path', {'src/export/biff8/x.cpp': '#  include "../../core/globals.h"\n'},
         ['export/biff8/x.cpp:1']),
        ('the writer\'s base includes its report', {'src/export/xlsbase/x.cpp': '#include "export/report/f_dw2excel.h"\n'},
         ['export/xlsbase/x.cpp:1']),
        ('the program includes the application library', {'src/points_main.cpp': '#include "earning/add_points.h"\n'},
         ['points_main.cpp:1']),
        ('a folder the table does not know', {'src/loyalty/x.cpp': '#include "core/globals.h"\n'}, ['loyalty']),
    ],
    'allowed': [
        ('a subsystem includes shared/, the subsystems below it, core/ and runtime/',
         {'src/earning/x.cpp': '#include "earning/add_points.h"\n#include "shared/receipt.h"\n'
                               '#include "members/member_record.h"\n#include "core/globals.h"\n'
                               '#include "runtime/transaction.h"\n#include <QString>\n#include "gtest/gtest.h"\n'}),
        ('the report includes the runtime\'s grid and the writer below it',
         {'src/export/report/x.cpp': '#include "runtime/datawindow/datawindow.h"\n#include "export/biff8/book.h"\n'
                                     '#include "export/xlsbase/base.h"\n#include "x.h"\n'}),
        ('the program includes the writer and the runtime',
         {'src/points_main.cpp': '#include "export/report/f_dw2excel.h"\n#include "runtime/transaction.h"\n'}),
        ('an include commented out', {'src/export/report/x.cpp': '// #include "core/globals.h"\n'}),
    ],
}

WIDGET_REACH = {
    'script': 'check-widget-reach',
    'caught': [
        ('widget()', {'src/earning/x.cpp': 'void f() { sle_1.widget()->setFocus(); }\n'}, ['earning/x.cpp:1']),
        ('widget () with a blank', {'src/earning/x.cpp': '\nvoid f() { sle_1.widget ()->hide(); }\n'}, ['earning/x.cpp:2']),
        ('widget( ) through a pointer', {'src/earning/x.cpp': 'void f() { p->widget( )->hide(); }\n'}, ['earning/x.cpp:1']),
        ('widget broken over two lines', {'src/earning/x.cpp': 'void f() { dw_1.widget\n    ()->hide(); }\n'},
         ['earning/x.cpp:1']),
        ('the member taken by name', {'src/earning/x.cpp': 'auto get = &rt::Control::widget;\n'}, ['earning/x.cpp:1']),
    ],
    'allowed': [
        ('the runtime takes its widgets', {'src/runtime/control.cpp': 'QWidget *w = c.widget();\n'}),
        ('a comment and a text', {'src/earning/x.cpp': '// widget() is the runtime\'s\nauto s = "widget()";\n'}),
        ('other names', {'src/earning/x.cpp': 'void f() { mywidget(); widgetCount(); focused_widget (); }\n'}),
    ],
}

SQLITE_INCLUDES = {
    'script': 'check-sqlite-includes',
    'caught': [
        ('<sqlite3.h>', {'src/core/x.cpp': '#include <sqlite3.h>\n'}, ['core/x.cpp:1']),
        ('"sqlite3.h" spaced', {'src/earning/x.h': '#pragma once\n#  include   "sqlite3.h"\n'}, ['earning/x.h:2']),
        ('the extension header', {'src/core/x.cpp': '#include <sqlite3ext.h>\n'}, ['core/x.cpp:1']),
        ('a header by its folder', {'src/core/x.cpp': '#include "third_party/sqlite3.h"\n'}, ['core/x.cpp:1']),
    ],
    'allowed': [
        ('the runtime includes it', {'src/runtime/transaction.cpp': '#include <sqlite3.h>\n'}),
        ('an include commented out', {'src/core/x.cpp': '// #include <sqlite3.h>\n/* #include "sqlite3.h" */\n'}),
    ],
}

STYLE_LITERALS = {
    'script': 'check-style-literals',
    'caught': [
        ('a colour number handed to a setter', {'src/earning/x.cpp': 'void f() { sle_1.textColor(255); }\n'},
         ['earning/x.cpp:1']),
        ('a colour built from its parts', {'src/earning/x.cpp': 'void f() { QColor c(10, 20, 30); }\n'}, ['earning/x.cpp:1']),
        ('an rgb colour', {'src/earning/x.cpp': 'const long c = rgb(1, 2, 3);\n'}, ['earning/x.cpp:1']),
        ('a Qt colour', {'src/earning/x.cpp': 'auto c = Qt::red;\n'}, ['earning/x.cpp:1']),
        ('a constant named as a colour', {'src/earning/x.cpp': 'const long kBack = 16711680;\n'}, ['earning/x.cpp:1']),
        ('a font face text', {'src/earning/x.cpp': 'auto f = QStringLiteral("宋体");\n'}, ['earning/x.cpp:1']),
        ('a font built by hand', {'src/earning/x.cpp': 'rt::Font f{QStringLiteral("Arial"), 9};\n'}, ['earning/x.cpp:1']),
        ('a face set by hand', {'src/earning/x.cpp': 'void g(QFont &f) { f.setFamily(name); }\n'}, ['earning/x.cpp:1']),
        ('a colour set in a grid\'s Modify text', {'src/earning/x.cpp': 'void g() { dw_1.Modify("t_1.color=255"); }\n'},
         ['earning/x.cpp:1']),
    ],
    'allowed': [
        ('the style header\'s names', {'src/earning/x.cpp': 'void f() { sle_1.textColor(style::window_blue); }\n'
                                                            'const long kRows = 5;\n'}),
        ('the runtime and the writer keep their own',
         {'src/runtime/x.cpp': 'QColor c(10, 20, 30);\n', 'src/export/biff8/x.cpp': 'const long c = rgb(1, 2, 3);\n'}),
        ('a comment', {'src/earning/x.cpp': '// rgb(1, 2, 3) and "宋体" are the style header\'s\n'}),
    ],
}


def guide(table, glossary=''):
    return '# A map\n\n## Where a new piece goes\n\n' + table + '\n\n## Glossary\n\n' + glossary + '\n'


GLOSSARY_TREE = {'src/earning/add_points.cpp': 'bool post_points();\n',
                 'src/earning/w_addvalue.h': 'class w_addvalue;\n', 'src/earning/w_addvalue.cpp': '\n',
                 'src/runtime/transaction.h': 'namespace rt { class Transaction { bool runApart(); }; }\n'
                                              'void read_setting(); namespace ini {}\n',
                 'src/export/xlsbase/n_xls_workbook.h': 'class n_xls_workbook;\n',
                 'src/core/globals.cpp': 'QString ini_file = current_dir + "/daru.ini";\n',
                 'resources/schema.sql': 'CREATE TABLE SELL_USER (SCYE currency);\n',
                 'tests/earning/kill_test.cpp': '\n', 'bench/x_bench.cpp': 'printf("name=value");\n'}
GLOSSARY = {
    'script': 'check-glossary',
    'root': '.',
    'base': GLOSSARY_TREE,
    'caught': [
        ('a renamed model file', {'docs/ARCHITECTURE.md': guide('| a save | `src/earning/add_point.cpp` |')},
         ['src/earning/add_point.cpp']),
        ('a test file that is gone', {'docs/ARCHITECTURE.md': guide('| its test | `tests/earning/posting_test.cpp` |')},
         ['tests/earning/posting_test.cpp']),
        ('a function that is gone', {'docs/ARCHITECTURE.md': guide('a save through `post_added_points`')},
         ['post_added_points']),
        ('a method that is gone', {'docs/ARCHITECTURE.md': guide('`rt::Transaction::runAlone`')}, ['runAlone']),
        ('a class named in another letter case', {'docs/ARCHITECTURE.md': guide('`rt::TransAction`')}, ['TransAction']),
        ('a placeholder path with one of its files gone',
         {'docs/ARCHITECTURE.md': guide('`src/<subsystem>/w_<name>.h/.cpp`'), 'src/earning/w_addvalue.cpp': None},
         ['src/<subsystem>/w_<name>.h/.cpp']),
        ('a path as the includes write it, gone', {'docs/ARCHITECTURE.md': guide('`core/style.h`'), 'src/core/globals.cpp': '#include "core/style.h"\n'},
         ['core/style.h']),
        ('a glossary name that is gone', {'docs/ARCHITECTURE.md': guide('', '- `w_nothing`: a window.')}, ['w_nothing']),
    ],
    'allowed': [
        ('paths, placeholders, names, prefixes and columns of the tree',
         {'docs/ARCHITECTURE.md': guide('| a save | `src/earning/add_points.cpp` | `post_points` | `tests/earning/kill_test.cpp` |\n'
                                        '| a window | `src/<subsystem>/w_<name>.h/.cpp` | `rt::Transaction::runApart` |\n'
                                        '| a setting | `ini::…` through `read_setting` | `bench/<name>_bench.cpp` `name=value` |\n'
                                        '```\n`not_checked_in_a_drawing`\n```',
                                        '- `n_xls_`: the writer. `sell_user.scye`: points. `daru.ini`: settings.')}),
    ],
}

CHECKS = {
    'own_commits': OWN_COMMITS,
    'folder_order': FOLDER_ORDER,
    'widget_reach': WIDGET_REACH,
    'sqlite_includes': SQLITE_INCLUDES,
    'style_literals': STYLE_LITERALS,
    'glossary': GLOSSARY,
}


def run(check, scripts, files):
    with tempfile.TemporaryDirectory() as top:
        merged = dict(check.get('base', {}))
        merged.update(files)
        os.makedirs(os.path.join(top, 'src'), exist_ok=True)
        for path, text in merged.items():
            if text is None:
                continue
            full = os.path.join(top, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        script = os.path.join(scripts, check['script'])
        with open(script, encoding='utf-8', errors='replace') as f:
            python = 'python' in f.readline()
        command = ([sys.executable] if python else []) + [script, os.path.join(top, check.get('root', 'src'))]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in CHECKS:
        sys.exit('usage: planted.py {%s} [SCRIPTS_DIR]' % ','.join(CHECKS))
    check = CHECKS[sys.argv[1]]
    scripts = sys.argv[2] if len(sys.argv) > 2 else SCRIPTS
    wrong = 0
    for what, files, expected in check['caught']:
        rc, out = run(check, scripts, files)
        missing = [e for e in expected if e not in out]
        if rc == 0 or missing:
            wrong += 1
            print('PASSED A VIOLATION: %s%s' % (what, ' (report lacks %s)' % missing if rc and missing else ''))
            print('  ' + out.strip().replace('\n', '\n  ') if out.strip() else '  (no report)')
        else:
            print('caught: %s' % what)
    for what, files in check['allowed']:
        rc, out = run(check, scripts, files)
        if rc != 0:
            wrong += 1
            print('REPORTED AN ALLOWED FORM: %s' % what)
            print('  ' + out.strip().replace('\n', '\n  '))
        else:
            print('allowed: %s' % what)
    sys.exit(1 if wrong else 0)


if __name__ == '__main__':
    main()
