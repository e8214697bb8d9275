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

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
SCRIPTS = os.path.join(TOP, 'scripts')


def edited(path, old, new):
    """A file of the tree with `old` replaced by `new` (planted where a case gives it): the real
    guide or script with one drift of its own."""
    def edit(text):
        if old not in text:
            raise SystemExit('%s no longer holds %r: mend the case' % (path, old))
        return text.replace(old, new)
    return edit

# A case: what it shows, the files of its tree, and for a violation the texts the report must
# hold (the file and line it names). A file may be given as an edit of the tree's own file of
# that path (`edited`); a planted copy of the check's own script is run in place of the real one.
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
        # Statement texts as the database reads them: the first word of each statement, after
        # comments, in any letter case, with the literals the compiler joins.
        ('END before a comment', {'src/members/x.cpp': 'void f() { rt::sqlca().execute("END -- done"); }\n'},
         ['members/x.cpp:1', 'END -- done']),
        ('END after a comment', {'src/members/x.cpp': 'void f() { rt::sqlca().execute("/* x */ END"); }\n'},
         ['members/x.cpp:1']),
        ('END TRANSACTION with a name', {'src/members/x.cpp': 'void f() { c.exec("END TRANSACTION t1"); }\n'},
         ['members/x.cpp:1']),
        ('COMMIT TRANSACTION with a name', {'src/members/x.cpp': 'void f() { c.exec("commit transaction t1;"); }\n'},
         ['members/x.cpp:1']),
        ('ROLLBACK before a comment', {'src/members/x.cpp': 'void f() { rt::sqlca().execute("ROLLBACK -- x"); }\n'},
         ['members/x.cpp:1']),
        ('COMMIT joined from adjacent literals',
         {'src/members/x.cpp': 'void f() {\n    rt::sqlca().execute(QStringLiteral("COMM"\n        "IT"));\n}\n'},
         ['members/x.cpp:2', 'COMMIT']),
        ('END joined from literals around a comment', {'src/members/x.cpp': 'auto s = u8"E" /* x */ "ND";\n'},
         ['members/x.cpp:1']),
        ('END after an update in a list with a comment',
         {'src/members/x.cpp': 'void f() { c.exec("update sell_user set bz = 1 -- ; not here\\n; end -- done"); }\n'},
         ['members/x.cpp:1']),
        ('a savepoint, its release and a begin',
         {'src/members/x.cpp': 'void f() {\n    c.exec("SAVEPOINT a");\n    c.exec("release a");\n    c.exec("BEGIN");\n}\n'},
         ['members/x.cpp:2', 'members/x.cpp:3', 'members/x.cpp:4']),
        # Autocommit on: every statement would commit itself and every window's work with it.
        ('autocommit turned on', {'src/members/x.cpp': 'void f() { rt::sqlca().autocommit = true; }\n'},
         ['members/x.cpp:1', 'autocommit']),
        ('autocommit turned on through a bound name',
         {'src/members/x.cpp': 'void f(bool on) {\n    auto &db = rt::sqlca();\n    db.autocommit = on;\n}\n'},
         ['members/x.cpp:3']),
        ('autocommit reached by a reference', {'src/members/x.cpp': 'void f() { bool &a = rt::sqlca().autocommit; a = true; }\n'},
         ['members/x.cpp:1']),
        # Names bound in one file and used in another.
        ('a member reference declared in a header and committed in its source',
         {'src/members/saver.h': 'struct Saver {\n    rt::Transaction &tx_;\n    void save();\n};\n',
          'src/members/saver.cpp': '#include "members/saver.h"\nvoid Saver::save() { tx_.commit(); }\n'},
         ['members/saver.cpp:2', 'tx_.commit()']),
        ('a member pointer of a type name made in another header',
         {'src/core/db.h': 'using Db = rt::Transaction;\n',
          'src/members/saver.h': '#include "core/db.h"\nclass Saver {\n    Db *db_ = nullptr;\n};\n',
          'src/members/saver.cpp': 'void Saver::undo() {\n    db_->rollback();\n}\n'},
         ['members/saver.cpp:2']),
        ('a member bound in a constructor and committed in another file',
         {'src/members/saver.h': 'class Saver {\npublic:\n    Saver();\n    Store &store_;\n};\n',
          'src/members/saver.cpp': 'Saver::Saver() : store_(rt::sqlca()) {}\n',
          'src/members/saver_end.cpp': 'void Saver::end() { store_.commit(); }\n'},
         ['members/saver_end.cpp:1']),
        ('a getter defined in one file and used in another',
         {'src/core/db.h': 'rt::Transaction &my_tx();\n', 'src/core/db.cpp': 'rt::Transaction &my_tx() { return rt::sqlca(); }\n',
          'src/members/x.cpp': '#include "core/db.h"\nvoid f() { my_tx().commit(); }\n'},
         ['members/x.cpp:2', 'my_tx().commit()']),
        ('a getter of a deduced type in a header',
         {'src/core/db.h': 'inline auto &my_tx()\n{\n    return rt::sqlca();\n}\n',
          'src/members/x.cpp': 'void f() { my_tx().rollback(); }\n'}, ['members/x.cpp:1']),
        ('a member getter of a pointer to sqlca',
         {'src/core/shop.h': 'struct Shop {\n    auto *db() const { return &rt::sqlca(); }\n};\n',
          'src/members/x.cpp': 'void f(Shop &s) { s.db()->commit(); }\n'}, ['members/x.cpp:1']),
        ('a getter defined out of its class',
         {'src/core/shop.h': 'struct Shop {\n    rt::Transaction &db();\n};\n',
          'src/core/shop.cpp': 'rt::Transaction &Shop::db() { return rt::sqlca(); }\n',
          'src/members/x.cpp': 'void f(Shop &s) { s.db().commit(); }\n'}, ['members/x.cpp:1']),
        ('the grid\'s own transaction',
         {'src/runtime/datawindow/datawindow.h': 'class DataWindow {\n    Transaction *transObject() const { return trans_; }\n};\n',
          'src/members/x.cpp': 'void f() { dw_1.transObject()->commit(); }\n'}, ['members/x.cpp:1']),
        ('a chain of names through three files',
         {'src/core/db.h': 'inline auto &shop_db = rt::sqlca();\n',
          'src/members/db.h': '#include "core/db.h"\ninline auto &till_db = shop_db;\n',
          'src/members/x.cpp': 'void f() {\n    auto *p = &till_db;\n    p->rollback();\n}\n'},
         ['members/x.cpp:3', 'p->rollback()']),
        ('a global defined in one source and declared in another',
         {'src/core/db.cpp': 'rt::Transaction *g_db = &rt::sqlca();\n',
          'src/members/x.cpp': 'extern Store *g_db;\nvoid f() { g_db->disconnect(); }\n'},
         ['members/x.cpp:2', 'disconnect']),
        ('autocommit turned on through a getter of another file',
         {'src/core/db.h': 'rt::Transaction &my_tx();\n', 'src/members/x.cpp': 'void f() { my_tx().autocommit = true; }\n'},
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
        ('texts that hold the words in a value, a column or a CASE',
         {'src/members/x.cpp': 'auto a = "select commit_note, rollback_count from t";\n'
                               'auto b = "update t set note = \'commit\' where id = 1; select 1";\n'
                               'auto c = "update t set a = 1 -- then commit";\n'
                               'auto d = " end as kind from lsz";\n'
                               'auto e = "select 1 from t where note = \'a; end\'";\n'
                               'auto f = "select [end] from t";\n'}),
        ('adjacent literals that make no statement of their own',
         {'src/members/x.cpp': 'auto s = "select case when a = 1 then 1 else 0 "\n         "end from t";\n'}),
        ('autocommit kept off and read',
         {'src/app/x.cpp': 'void f() {\n    rt::Transaction &sqlca = rt::sqlca();\n    sqlca.autocommit = false;\n'
                           '    if (!sqlca.autocommit && options.autocommit == true) return;\n    options.autocommit = true;\n}\n'}),
        ('a parameter, a local and a private name of one file are no names of another',
         {'src/app/mossgate.h': 'void reconnect(rt::Transaction &t);\n',
          'src/app/mossgate.cpp': 'namespace {\nrt::Transaction &db() { return rt::sqlca(); }\n}\n'
                                  'static auto &keep = rt::sqlca();\n'
                                  'void g() { auto &c = rt::sqlca(); c.execute("update t set a = 1"); }\n',
          'src/members/x.cpp': 'void f() {\n    Change t, db, keep, c;\n    if (t.commit() && db.commit() && keep.commit()) c.roll_back();\n'
                               '    static_cast<void>(c.commit());\n}\n'}),
    ],
}

GUIDE = 'docs/ARCHITECTURE.md'
FOLDER_SCRIPT = 'scripts/check-folder-cycles'
FOLDER_ORDER = {
    'script': 'check-folder-cycles',
    # The tree's own guide, whose table the script reads.
    'base': {GUIDE: lambda guide: guide, 'src/core/globals.h': '', 'src/earning/add_points.h': '', 'src/members/member_record.h': '',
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
        # The guide's table and the script's are one: a drift of either is reported.
        ('the guide\'s row widened alone',
         {GUIDE: edited(GUIDE, '| `stats/` | `shared/` |', '| `stats/` | `shared/`, `members/` |')},
         ['docs/ARCHITECTURE.md lets stats/ include members/']),
        ('the guide\'s row narrowed alone',
         {GUIDE: edited(GUIDE, '| `settings/` | `app/` |', '| `settings/` | no other subsystem |')},
         ['ALLOWED lets settings/ include app/']),
        ('a folder in the guide alone',
         {GUIDE: edited(GUIDE, '| `stats/` | `shared/` |', '| `stats/`, `loyalty/` | `shared/` |')}, ['loyalty']),
        ('a row gone from the guide', {GUIDE: edited(GUIDE, '| `cardissue/` | `members/`, `card/` |\n', '')},
         ['no row of cardissue/']),
        ('the guide without its table', {GUIDE: edited(GUIDE, '| folder | may include |', '| folder | includes |')},
         ['no table']),
        ('the script\'s table widened alone',
         {FOLDER_SCRIPT: edited(FOLDER_SCRIPT, "'stats': BASE | {'shared'},", "'stats': BASE | {'shared', 'members'},")},
         ['ALLOWED lets stats/ include members/']),
        ('the program\'s row widened in the script alone',
         {FOLDER_SCRIPT: edited(FOLDER_SCRIPT, "'src': {'export/report', 'runtime'},",
                                "'src': {'export/report', 'export/biff8', 'runtime'},")},
         ['ALLOWED lets src/ include export/biff8/']),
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
        ('a new use drawn in the guide and the script together',
         {GUIDE: edited(GUIDE, '| `stats/` | `shared/` |', '| `stats/` | `shared/`, `members/` |'),
          FOLDER_SCRIPT: edited(FOLDER_SCRIPT, "'stats': BASE | {'shared'},", "'stats': BASE | {'shared', 'members'},"),
          'src/stats/x.cpp': '#include "members/member_record.h"\n'}),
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

POSITIONAL_LIST = 'src/app/check_table.cpp'
POSITIONAL_WRITES = {
    'script': 'check-positional-writes',
    # The shape's list of the tables it keeps in the delivered order, as the app names them.
    'base': {POSITIONAL_LIST: 'void f(rt::DatabaseShape &shape) {\n    shape.positionalTables = {QStringLiteral("sell_js"), '
                              'QStringLiteral("sell_kmye"),\n        QStringLiteral("sell_kmmxz"), QStringLiteral("his_lsz")};\n}\n'},
    'caught': [
        ('an INSERT ... SELECT * into a table not listed',
         {'src/settlement/x.cpp': 'void f() { c.exec(QStringLiteral("insert into sell_temp select *from sell_js ")); }\n'},
         ['settlement/x.cpp:1', 'sell_temp']),
        ('a listed table filled by a SELECT * of one not listed',
         {'src/settlement/x.cpp': 'void f() { c.exec("insert into sell_js select * from sell_user"); }\n'},
         ['settlement/x.cpp:1', 'sell_user']),
        ('an INSERT ... VALUES without a column list',
         {'src/core/x.cpp': '\nvoid f() { c.exec("insert into lsz values ( :rq , :user_id )"); }\n'}, ['core/x.cpp:2', 'lsz']),
        ('an INSERT without a column list split over literals and lines',
         {'src/settlement/x.cpp': 'void f() {\n    c.exec(QStringLiteral("insert into "\n        "his_lsz_old select lsh , rq "\n'
                                  '        "from lsz "));\n}\n'},
         ['settlement/x.cpp:2', 'his_lsz_old']),
        ('INSERT OR REPLACE into a table of a named schema, in capitals',
         {'src/members/x.cpp': 'auto s = "INSERT OR REPLACE INTO main.SELL_USER SELECT id, name FROM old_user";\n'},
         ['members/x.cpp:1', 'sell_user']),
        ('REPLACE INTO a quoted name', {'src/members/x.cpp': 'auto s = "REPLACE INTO \\"sell_dw\\" VALUES (\'无\')";\n'},
         ['members/x.cpp:1', 'sell_dw']),
        ('a comment between INSERT and INTO', {'src/members/x.cpp': 'auto s = "insert /* all */ into dgy select * from dgy_old";\n'},
         ['members/x.cpp:1', 'dgy']),
        ('a SELECT * read into host variables by position',
         {'src/members/x.cpp': 'void f() { sqlca.select_into("select * from sell_user where id = :id", p, {&a, &b}); }\n'},
         ['members/x.cpp:1', 'sell_user']),
        ('a t.* of an alias',
         {'src/query/x.cpp': 'auto s = "select l.* , u.name from lsz l , sell_user u where l.user_id = u.id";\n'},
         ['query/x.cpp:1', 'lsz']),
        ('a SELECT * through a table in FROM ( ... )',
         {'src/settlement/x.cpp': 'auto s = "insert into sell_js select * from ( select * from sell_user ) t";\n'},
         ['settlement/x.cpp:1', 'sell_user']),
        ('the second SELECT * of a UNION',
         {'src/query/x.cpp': 'auto s = "select * from sell_js union all select * from oper";\n'}, ['query/x.cpp:1', 'oper']),
        ('tables named at run time',
         {'src/core/x.cpp': 'auto s = QStringLiteral("insert into %1 select * from %2").arg(a, b);\n'},
         ['core/x.cpp:1', 'a table named at run time']),
        ('a raw text', {'src/core/x.cpp': 'auto s = R"(insert into lsz\n  select * from his_lsz)";\n'}, ['core/x.cpp:1', 'lsz']),
        ('a grid that retrieves SELECT *',
         {'resources/dw/d_x.dw': 'datawindow( processing=1 color=16777215)\ntable(column=(type=char(10) name=id dbname="sell_user.id")\n'
                                 ' retrieve="SELECT * FROM sell_user WHERE name = ~"x~"")\n'},
         ['resources/dw/d_x.dw:3', 'sell_user']),
        ('no list of the tables kept in order', {POSITIONAL_LIST: 'void f() {}\n'}, ['no list']),
    ],
    'allowed': [
        ('the day-end\'s copies between the listed tables, one split over lines and letter cases mixed',
         {'src/settlement/day_end.cpp': 'void f() {\n    c.exec(QStringLiteral("insert into sell_js select *from sell_kmye "));\n'
                                        '    c.exec(QStringLiteral("INSERT INTO SELL_KMMXZ SELECT * FROM Sell_Kmye"));\n'
                                        '    c.exec(QStringLiteral("insert into his_lsz select lsh , rq , tsncode , "\n'
                                        '                          "beiyong3 from lsz "));\n}\n'}),
        ('inserts that name their columns',
         {'src/members/x.cpp': 'auto a = "insert into sell_zz ( jtzz ) values ( :v )";\n'
                               'auto b = QStringLiteral("insert into %1 ( %1 , frist ) values ( :name , \'1\' )");\n'
                               'auto c = "insert into sell_user ( id , name ) select id , name from sell_user where id = :old";\n'
                               'auto d = "insert into tongji_tmp default values";\n'
                               'auto e = "INSERT INTO sell_dw(dw) SELECT dw FROM sell_dw_old";\n'}),
        ('a statement whose table and columns come from elsewhere',
         {'src/runtime/x.cpp': 'auto s = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u\',\');\n'}),
        ('SELECT * whose columns are taken by name or not at all',
         {'src/calendar/x.cpp': 'auto a = "insert into shengri_tmp ( id , md ) select id , md from ( "\n'
                                '         "select * , substr ( shengri , 6 , 5 ) as md from sell_user )";\n'
                                'auto b = "select count ( *) from lsz where exists ( select * from oper )";\n'
                                'auto c = "create table sell_user_copy as select * from sell_user";\n'
                                'auto d = "with m as ( select * from sell_user ) select id from m";\n'
                                'auto e = "select id from lsz where user_id in ( select * from cards )";\n'
                                'auto f = "update sell_user set ye = ye * 2 , scye = scye *2";\n'}),
        ('comments and a grid that names its columns',
         {'src/members/x.cpp': '// insert into lsz select * from his_lsz\n/* select * from sell_user */\n',
          'resources/dw/d_x.dw': 'retrieve="SELECT sell_user.id, sell_user.name FROM sell_user")\n'}),
    ],
}

CHECKS = {
    'own_commits': OWN_COMMITS,
    'folder_order': FOLDER_ORDER,
    'widget_reach': WIDGET_REACH,
    'sqlite_includes': SQLITE_INCLUDES,
    'style_literals': STYLE_LITERALS,
    'glossary': GLOSSARY,
    'positional_writes': POSITIONAL_WRITES,
}


def run(check, scripts, files):
    with tempfile.TemporaryDirectory() as top:
        merged = dict(check.get('base', {}))
        merged.update(files)
        os.makedirs(os.path.join(top, 'src'), exist_ok=True)
        for path, text in merged.items():
            if text is None:
                continue
            if callable(text):
                own = os.path.join(scripts, path[len('scripts/'):]) if path.startswith('scripts/') else os.path.join(TOP, path)
                with open(own, encoding='utf-8') as f:
                    text = text(f.read())
            full = os.path.join(top, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        planted = 'scripts/' + check['script']
        script = os.path.join(top, planted) if planted in merged else os.path.join(scripts, check['script'])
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
