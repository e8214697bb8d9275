/*
 * Implements the harness and its database helpers: one offscreen QApplication, a seeded database
 * built once and copied into each test's temporary working folder, SQLite readers and writers that
 * use connections of their own, lock holders standing for another program, and a printer double.
 * The Harness constructor resets global state, fills the folder, makes it current and then routes
 * the runtime's clock, sleeper, message boxes, file dialogs, window-opened hook, script errors and
 * printer to itself. The destructor reports unused answers, resets global state again and restores
 * the previous current folder. Boxes take queued answers by title, dialogs take theirs in order,
 * and testOpening_ tells windows the test opened from those a script opened.
 */
#include "support/harness.h"

#include "core/globals.h"
#include "core/outside.h"
#include "runtime/application.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/functions.h"
#include "runtime/transaction.h"
#include "runtime/clock.h"
#include "runtime/keyboard.h"
#include "support/files.h"
#include "runtime/message.h"
#include "runtime/screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

namespace {

// The project's source folder, fixed at build time by the POINTS_SOURCE_DIR definition.
QString sourceDir() { return QStringLiteral(POINTS_SOURCE_DIR); }

// The delivered database, built once per test program from resources/schema.sql and seed.sql;
// "" when the project carries no schema.
QString deliveredDatabase()
{
    // The static folder lives until the program exits, so the cached file stays valid for every
    // Harness; the lambda below runs only on the first call.
    static QTemporaryDir cache;
    static const QString file = [] {
        const QString schema = sourceDir() + QStringLiteral("/resources/schema.sql");
        // With no schema the result is "", and the Harness then puts no data/points in its folder.
        if (!QFile::exists(schema)) return QString();
        const QString f = cache.path() + QStringLiteral("/points");
        // A missing seed.sql does no harm: createDatabase skips any script it cannot open.
        createDatabase(f, {schema, sourceDir() + QStringLiteral("/resources/seed.sql")});
        return f;
    }();
    return file;
}

} // namespace

QApplication &app()
{
    // Created on the first call and never deleted, so it outlives every test; the offscreen
    // platform is chosen only when QT_QPA_PLATFORM is unset.
    static QApplication *instance = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *instance;
}

void createDatabase(const QString &file, const QStringList &sqlScripts)
{
    // The parent folder must exist before sqlite3_open can create the file.
    QDir().mkpath(QFileInfo(file).absolutePath());
    sqlite3 *db = nullptr;
    // SQLite can hand back a connection even when opening fails, so it is closed before throwing.
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create the test database");
    }
    // Speed only: the file is written once and copied for every test.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;", nullptr, nullptr, nullptr);
    for (const QString &script : sqlScripts) {
        QFile f(script);
        // A script that cannot be opened is skipped without an error.
        if (!f.open(QIODevice::ReadOnly)) continue;
        char *err = nullptr;
        // sqlite3_exec runs every statement in the script; the first failing one stops the build
        // and names its script in the exception.
        if (sqlite3_exec(db, f.readAll().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = std::string("test database: ") + (err ? err : "error") + " in " + script.toStdString();
            sqlite3_free(err);
            sqlite3_close(db);
            throw std::runtime_error(msg);
        }
    }
    sqlite3_close(db);
}

QString executeRaw(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QString error;
    char *message = nullptr;
    // With SQLITE_OPEN_CREATE a missing file becomes a new empty database instead of an error.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        error = QStringLiteral("cannot open ") + file;
    else if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        error = QString::fromUtf8(message ? message : "error");
    // Freeing runs on every path; sqlite3_free of a null pointer does nothing.
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

QString committedValue(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QString out = QStringLiteral("<error>");
    // Read-only and separate from sqlca, so only committed data is visible.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                out = sqlite3_column_type(st, 0) == SQLITE_NULL
                          ? QStringLiteral("<null>")
                          : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            else if (rc == SQLITE_DONE)
                out = QStringLiteral("<none>");
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

QString committedRows(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    QString out = QStringLiteral("<error>");
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        // The table name is pasted into the SQL text, so it must be a plain name.
        const std::string sql = std::string("select * from ") + table + " order by rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            QString rows;
            int rc;
            // Two rows (1,'a') and (2,'b') give "1|a|\n2|b|\n".
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    rows += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))) + u'|';
                rows += u'\n';
            }
            // An error partway through leaves "<error>", never a partial listing.
            if (rc == SQLITE_DONE) out = rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

HeldLock::HeldLock(const QString &file, const char *begin)
{
    // If opening fails, held_ stays false and the destructor only closes.
    if (sqlite3_open(QFile::encodeName(file).constData(), &db_) != SQLITE_OK) return;
    held_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
}

HeldLock::~HeldLock()
{
    // Rolling back first ends the other program's transaction without changing the file; the close
    // always follows.
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

// A plain BEGIN is deferred, so the SELECT is what actually takes the shared read lock.
HeldReadLock::HeldReadLock(const QString &file) : HeldLock(file, "BEGIN; SELECT count(*) FROM sqlite_master;") {}

HeldWriteLock::HeldWriteLock(const QString &file) : HeldLock(file, "BEGIN IMMEDIATE") {}

HeldExclusiveLock::HeldExclusiveLock(const QString &file) : HeldLock(file, "BEGIN EXCLUSIVE") {}

// fcntl locks belong to a process, so the request has to come from a separate process to show what
// another program would get.
bool another_process_may_write(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    // The child only opens, asks and leaves through _exit, so no exit handlers or destructors of
    // this process run in it.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001;   // the reserved byte of SQLite's locking
        lock.l_len = 1;
        // F_SETLK never waits: it fails at once on a conflicting lock. Exit status 0 means it was
        // granted; the lock ends when the child exits.
        _exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
    }
    int status = 0;
    // A failed fork or wait counts as "may not write".
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int PrinterDouble::pages() const
{
    int n = 0;
    // Jobs of 2 and 3 pages give 5.
    for (const Job &j : jobs_) n += j.pages;
    return n;
}

bool PrinterDouble::openJob(const QString &jobName)
{
    // A refused job is counted but never added to jobs_.
    if (refuse_) {
        ++refused_;
        return false;
    }
    jobs_.push_back(Job{jobName, 0, false});
    return true;
}

bool PrinterDouble::printPage(const QString &, int page)
{
    // Pages count toward the job opened last; with no job opened the page fails.
    if (jobs_.empty()) return false;
    // The failure fires once and then clears: after fail_page(2) only the first page 2 to be
    // printed, in whichever job, fails.
    if (failPage_ > 0 && page == failPage_) {
        failPage_ = 0;
        return false;
    }
    ++jobs_.back().pages;
    return true;
}

void PrinterDouble::closeJob(const QString &)
{
    // The job name is ignored; the job opened last is marked closed.
    if (!jobs_.empty()) jobs_.back().closed = true;
}

void reset_global_state()
{
    auto &a = rt::Application::instance();
    a.reset();
    a.setManualTimers(false);
    a.setKeepClosedWindows(false);
    rt::setWindowOpenedHook(nullptr);
    rt::resetWindowRegistry();
    rt::resetFunctions();
    rt::DataWindow::resetDefinitionFolders();
    rt::DataWindow::setParallelThreshold(200000);
    rt::setPrintTarget(QString());
    rt::setPrinterStandIn(nullptr);
    rt::setDbErrorHandler(nullptr);
    // A file another connection holds fails a statement at once: no test waits the wait out.
    rt::Transaction::setBusyWaitMs(0);
    provide_iccard(nullptr);
    provide_ghc715(nullptr);
    provide_msdp(nullptr);
    provide_cipher(nullptr);
    rt::Transaction &sqlca = rt::sqlca();
    // Any open transaction a test left is rolled back before the connection closes.
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }
    // Connection settings and status codes are cleared so the next test starts with an empty
    // sqlca.
    sqlca.database.clear();
    sqlca.dbparm.clear();
    sqlca.dbms.clear();
    sqlca.sqlcode = 0;
    sqlca.sqlnrows = 0;
    sqlca.sqldbcode = 0;
    sqlca.sqlerrtext.clear();
    reset_globals();
    rt::message() = rt::Message{};
    rt::Keyboard::releaseAll();
    rt::Keyboard::setQuery(nullptr);
    rt::setMessageBoxHandler(nullptr);
    rt::setFileDialogHandler(nullptr);
    rt::setScriptErrorHandler(nullptr);
    rt::setClock(nullptr);
    rt::setSleeper(nullptr);
    rt::setScreenSize(std::nullopt);
}

Harness::Harness(const Options &options)
{
    app();
    // Resetting first clears whatever an earlier test left behind.
    reset_global_state();
    // tmp_ deletes the folder when the Harness is destroyed, after the destructor body has already
    // switched back to the previous folder.
    tmp_ = std::make_unique<QTemporaryDir>();
    previousDir_ = QDir::currentPath();
    const QString d = tmp_->path();
    if (options.resources) {
        QFile::copy(sourceDir() + QStringLiteral("/resources/daru.ini"), d + QStringLiteral("/daru.ini"));
        copyTree(sourceDir() + QStringLiteral("/resources/image"), d + QStringLiteral("/image"));
    }
    if (options.database) {
        const QString delivered = deliveredDatabase();
        if (!delivered.isEmpty()) {
            QDir().mkpath(d + QStringLiteral("/data"));
            QFile::copy(delivered, d + QStringLiteral("/data/points"));
            // The copy is made readable and writable by its owner, whatever permissions it took
            // from the cache.
            QFile::setPermissions(d + QStringLiteral("/data/points"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    // Made current only after the copies, so the program's relative paths (daru.ini, data/points)
    // resolve inside the test folder.
    QDir::setCurrent(d);

    auto &a = rt::Application::instance();
    a.setManualTimers(true);
    a.setKeepClosedWindows(true);
    a.setOnEnd([] {});
    rt::message() = rt::Message{};
    rt::Keyboard::releaseAll();
    rt::Keyboard::setQuery(nullptr);
    rt::Keyboard::install();
    // A fixed starting time keeps every test's clock the same.
    now_ = QDateTime(QDate(2025, 6, 15), QTime(10, 0, 0));
    rt::setClock([this] { return now_; });
    rt::setScreenSize(QSize(1024, 768));
    // Nothing actually sleeps: a 1.5 second pause is recorded and moves the clock on by 1500 ms.
    rt::setSleeper([this](double seconds) {
        sleeps_.push_back(seconds);
        now_ = now_.addMSecs(qint64(seconds * 1000));
    });
    rt::setMessageBoxHandler([this](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int def) {
        return answerBox(t, x, i, b, def);
    });
    rt::setFileDialogHandler([this](const rt::FileDialogRequest &r) {
        dialogs_.push_back(r);
        // An empty queue gives a default answer, the same value cancel_dialog queues.
        if (dialogAnswers_.empty()) return rt::FileDialogAnswer{};
        auto a = dialogAnswers_.front();
        dialogAnswers_.pop_front();
        return a;
    });
    rt::setWindowOpenedHook([this](rt::Window &w) { return windowOpened(w); });
    // The test is failed, but the handler returns, so the script run carries on.
    rt::setScriptErrorHandler([this](const QString &script, const QString &error) {
        scriptErrors_.push_back(Script_error{script, error});
        ADD_FAILURE() << "runtime error in script " << script.toStdString() << ": " << error.toStdString();
    });
    rt::setPrinterStandIn(&printer_);
}

void Harness::show_script_errors()
{
    // Each error records itself, removes this handler while the runtime reports it (showing its
    // box), then installs it again for later errors.
    rt::setScriptErrorHandler([this](const QString &script, const QString &error) {
        scriptErrors_.push_back(Script_error{script, error});
        rt::setScriptErrorHandler(nullptr);
        rt::reportScriptError(script, error);
        show_script_errors();
    });
}

Harness::~Harness()
{
    // Only in strict mode; each unused answer gets its own failure.
    if (strict_)
        for (const auto &[title, button] : answers_)
            ADD_FAILURE() << "scripted answer " << button << " for a box titled \"" << title.toStdString()
                          << "\" was never used";
    reset_global_state();
    QDir::setCurrent(previousDir_);
}

QString Harness::dir() const { return tmp_->path(); }
QString Harness::path(const QString &relative) const { return tmp_->path() + QLatin1Char('/') + relative; }

void Harness::answer_next(const QString &title, int button) { answers_.emplace_back(title, button); }

int Harness::answerBox(const QString &title, const QString &text, rt::Icon icon, rt::Buttons buttons, int def)
{
    // Answers are searched in queue order and used once each: with queue [("B",1),("",2)], a box
    // titled "A" skips the first, takes the second and returns 2, and ("B",1) stays queued.
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (!it->first.isEmpty() && it->first != title) continue;
        const int answer = it->second;
        answers_.erase(it);
        boxes_.push_back(Box{title, text, icon, buttons, def, answer, true});
        return answer;
    }
    // With no match the box is recorded as unscripted and given its default button.
    boxes_.push_back(Box{title, text, icon, buttons, def, def, false});
    if (strict_) ADD_FAILURE() << "unscripted message box: " << title.toStdString() << " / " << text.toStdString();
    return def;
}

void Harness::set_now(const QDateTime &t) { now_ = t; }
// Keeps the current time of day.
void Harness::set_today(const QDate &d) { now_ = QDateTime(d, now_.time()); }
void Harness::advance(int seconds) { now_ = now_.addSecs(seconds); }
void Harness::set_screen(int width, int height) { rt::setScreenSize(QSize(width, height)); }

void Harness::answer_dialog(const QString &p) { dialogAnswers_.push_back(rt::FileDialogAnswer{true, p}); }
void Harness::cancel_dialog() { dialogAnswers_.push_back(rt::FileDialogAnswer{}); }

rt::Window *Harness::open(const QString &name, const QString &parm)
{
    // Set for the length of the open call, so windowOpened can tell this window was opened by the
    // test; cleared afterwards even when the hook never saw it.
    testOpening_ = name;
    rt::Window *w = parm.isNull() ? rt::Open(name) : rt::OpenWithParm(name, parm);
    testOpening_.clear();
    if (w && w->isOpen()) w->activate_for_test();
    return w;
}

void Harness::on_open(const QString &name, std::function<void(rt::Window &)> callback)
{
    // Stored lowercased, matching the lookup in windowOpened, so names ignore case; a later call
    // for the same name replaces the callback.
    callbacks_[name.toLower()] = std::move(callback);
}

bool Harness::windowOpened(rt::Window &w)
{
    opened_.push_back(w.name());
    // Clearing at once means windows that this window's own scripts open count as opened by a
    // script.
    const bool byTest = !testOpening_.isEmpty() && w.name().compare(testOpening_, Qt::CaseInsensitive) == 0;
    if (byTest) testOpening_.clear();
    if (w.isOpen()) w.activate_for_test();
    auto it = callbacks_.find(w.name().toLower());
    if (it != callbacks_.end() && it->second) it->second(w);
    // Only response windows a script opened, still open after any callback, are closed; the hook
    // always returns true.
    if (!byTest && w.kind() == rt::WindowKind::Response && w.isOpen()) {
        ADD_FAILURE() << "response window " << w.name().toStdString()
                      << " was left open by the test; closed so that the test goes on";
        rt::Close(&w);
    }
    return true;
}

bool Harness::is_open(const QString &name) const { return rt::Application::instance().findOpen(name) != nullptr; }
rt::Window *Harness::window(const QString &name) const { return rt::Application::instance().findOpen(name); }

void Harness::start(const std::function<void()> &openScript) { rt::Application::instance().start(openScript); }
bool Harness::run_ended() const { return rt::Application::instance().ended(); }

void Harness::tick()
{
    // The list is taken before any timer fires; windows an earlier timer closed in the same tick
    // are skipped by the isOpen check.
    const auto windows = rt::Application::instance().openWindows();
    for (rt::Window *w : windows)
        if (w->isOpen() && w->timerInterval() > 0) w->fireTimer();
}

void Harness::settle()
{
    // Several passes, so events posted while earlier ones are handled also get delivered.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Harness::press(int key)
{
    // With no focused widget and no active window the key is dropped, and the key state never
    // changes.
    QWidget *target = rt::focusedWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return;
    const int qk = rt::qtKeyOf(key);
    // The key reads as down while both events are delivered.
    rt::Keyboard::setDown(key, true);
    QKeyEvent down(QEvent::KeyPress, qk, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, qk, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    rt::Keyboard::setDown(key, false);
}

void Harness::type_keys(const QString &text)
{
    for (const QChar ch : text) {
        // The target is looked up again for each character, since a keystroke can move the focus.
        QWidget *target = rt::focusedWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) return;
        // Digits map to Qt::Key_0 plus their value; other characters use their uppercase code, so
        // 'a' sends Qt::Key_A with text "a". Unlike press, no key state is set.
        const int qk = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch.toUpper().unicode();
        QKeyEvent down(QEvent::KeyPress, qk, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, qk, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &up);
    }
}

// These change only the recorded key state and send no events.
void Harness::hold(int key) { rt::Keyboard::setDown(key, true); }
void Harness::release(int key) { rt::Keyboard::setDown(key, false); }

} // namespace support
