#pragma once
// Test harness: a working folder of its own for each test, scripted message boxes, clock,
// screen size and file dialogs, and windows that run headless without ever blocking a test.
//
//   support::Harness harness;                 // working folder with daru.ini, image/, data/points
//   harness.answer_next("提示", rt::Ok);       // the next box titled "提示" is answered OK
//   auto &w = harness.open<w_login>();
//   w.sle_1.type("0000"); w.cb_1.click();
//   EXPECT_EQ(harness.boxes().back().text, "用户号不存在!");
//
// Message boxes: every box is recorded (title, text, icon, buttons, default, answer). A box is
// answered by the first scripted answer whose title matches (an empty title matches any box).
// Boxes are strict by default: a box that no answer is scripted for fails the test, naming the
// box (it is answered with its default button and recorded as unscripted), and a scripted
// answer no box has used fails the test when the harness ends. strict_boxes(false) turns both
// off for a test that only looks at boxes().
//
// Runtime errors: a runtime error a script does not catch (division by zero, ...) fails the
// test, naming the script and the error; the run goes on as in the program. A test about the
// error itself calls show_script_errors(): the error then shows its system-error box
// ("系统错误"), answered like any other box.
//
// Printing: no test prints on a real printer. printer() is a double that takes every print
// job: it records the pages printed, or refuses the job, or fails a page, as scripted.
//
// Global state: the harness starts and ends with reset_global_state(), which puts every piece
// of the runtime's and the application's global state back to its start.
//
// Response windows: when a response window opens from a script, the callback given for its
// name with on_open() runs once its open script has run; the callback acts on the window and
// should close it. A response window still open after its callback (or without one) fails the
// test and is closed, so no test ever waits on a modal window. Windows the test opens itself
// with open() stay open for the test to drive.
//
// Timers are manual: tick() gives every open window with a running timer one tick.
#include "runtime/datawindow/dwprint.h"
#include "runtime/dialogs.h"
#include "runtime/messagebox.h"
#include "runtime/window.h"

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace support {

// The one QApplication of the test program (offscreen unless a platform is set).
QApplication &app();

struct Box {
    QString title;
    QString text;
    rt::Icon icon;
    rt::Buttons buttons;
    int defaultButton;
    int answer;
    bool scripted;
};

// The printer double. By default every job is taken and its pages recorded.
class PrinterDouble : public rt::PrinterStandIn {
public:
    struct Job {
        QString name;
        int pages = 0;
        bool closed = false;
    };
    // The next jobs are refused, as on a machine without a printer (PrintOpen answers -1).
    void refuse_jobs(bool on = true) { refuse_ = on; }
    // Page `page` (from 1) of the next job fails to print.
    void fail_page(int page) { failPage_ = page; }
    const std::vector<Job> &jobs() const { return jobs_; }
    // Pages printed in every job together.
    int pages() const;
    int refused() const { return refused_; }

    bool openJob(const QString &jobName) override;
    bool printPage(const QString &jobName, int page) override;
    void closeJob(const QString &jobName) override;

private:
    bool refuse_ = false;
    int failPage_ = 0;
    int refused_ = 0;
    std::vector<Job> jobs_;
};

// Puts every piece of global state back to its start: windows, the window and function
// registries, the DataWindow's definition folders, print target and error handler, the
// outside-library bindings, the application's globals, the connection of sqlca, keyboard,
// message record, clock, screen and the handlers of boxes, dialogs and script errors.
void reset_global_state();

struct Script_error {
    QString script;
    QString error;
};

struct Options {
    bool database = true;   // create data/points from resources/schema.sql and seed.sql when present
    bool resources = true;  // copy resources/daru.ini and resources/image/
};

class Harness {
public:
    Harness() : Harness(Options{}) {}
    explicit Harness(const Options &options);
    ~Harness();
    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    // The working folder (the current folder while the harness lives).
    QString dir() const;
    QString path(const QString &relative) const;
    QString ini_file() const { return path(QStringLiteral("daru.ini")); }
    QString database() const { return path(QStringLiteral("data/points")); }

    // Message boxes.
    void answer_next(const QString &title, int button);
    void strict_boxes(bool on) { strict_ = on; }
    // Runtime errors of scripts: shown as the program shows them instead of failing the test.
    void show_script_errors();
    const std::vector<Script_error> &script_errors() const { return scriptErrors_; }

    PrinterDouble &printer() { return printer_; }
    const std::vector<Box> &boxes() const { return boxes_; }
    void clear_boxes() { boxes_.clear(); }
    // Scripted answers not used yet.
    size_t unused_answers() const { return answers_.size(); }

    // Clock and screen.
    void set_now(const QDateTime &t);
    void set_today(const QDate &d);
    void advance(int seconds);
    void set_screen(int width, int height);
    // Pauses the scripts made (rt::Sleep): none of them waits; each moves the clock on.
    const std::vector<double> &sleeps() const { return sleeps_; }

    // File and folder dialogs: answered in order; with none scripted a dialog is cancelled.
    void answer_dialog(const QString &path);
    void cancel_dialog();
    const std::vector<rt::FileDialogRequest> &dialogs() const { return dialogs_; }

    // Windows.
    rt::Window *open(const QString &name, const QString &parm = QString());
    template <class T>
    T &open(const QString &parm = QString())
    {
        rt::Window *w = open(rt::registeredName(typeid(T)), parm);
        T *t = dynamic_cast<T *>(w);
        if (!t) throw std::runtime_error("window class not registered or not opened");
        return *t;
    }
    // Runs `callback` each time the window `name` opens (after its open script).
    void on_open(const QString &name, std::function<void(rt::Window &)> callback);
    template <class T>
    void on_open(std::function<void(T &)> callback)
    {
        on_open(rt::registeredName(typeid(T)),
                [callback](rt::Window &w) { callback(dynamic_cast<T &>(w)); });
    }
    bool is_open(const QString &name) const;
    rt::Window *window(const QString &name) const;
    // Names of the windows opened so far, in order.
    const std::vector<QString> &opened() const { return opened_; }

    // Runs an application open script and applies the run-end rule to it.
    void start(const std::function<void()> &openScript);
    bool run_ended() const;

    // Timers, events and keys.
    void tick();
    void settle();
    // The user presses and releases `key` on the control that has the focus.
    void press(int key);
    // The user types `text` key by key into the control that has the focus.
    void type_keys(const QString &text);
    void hold(int key);
    void release(int key);

private:
    int answerBox(const QString &title, const QString &text, rt::Icon icon, rt::Buttons buttons, int def);
    bool windowOpened(rt::Window &w);

    std::unique_ptr<QTemporaryDir> tmp_;
    QString previousDir_;
    std::deque<std::pair<QString, int>> answers_;
    std::vector<Box> boxes_;
    bool strict_ = true;
    std::vector<Script_error> scriptErrors_;
    PrinterDouble printer_;
    QDateTime now_;
    std::vector<double> sleeps_;
    std::deque<rt::FileDialogAnswer> dialogAnswers_;
    std::vector<rt::FileDialogRequest> dialogs_;
    std::map<QString, std::function<void(rt::Window &)>> callbacks_;
    std::vector<QString> opened_;
    QString testOpening_;
};

// Creates a database file from SQL scripts through SQLite; throws on an error.
void createDatabase(const QString &file, const QStringList &sqlScripts);

// Runs statements on the database file through a connection of its own, as another program
// would, making the file when it is missing; the driver's error text, or "" when they ran.
QString executeRaw(const QString &file, const char *sql);

// One value read from the database file through a connection of its own, so it shows only
// what has been committed: the text of the first column of the first row, "<null>" for NULL,
// "<none>" when no row comes and "<error>" when the statement cannot run.
QString committedValue(const QString &file, const char *sql);

// Every committed row of `table` in the database file, read through a connection of its own:
// one line per row in storage order, its columns' texts each followed by "|"; "<error>" when
// the table cannot be read.
QString committedRows(const QString &file, const char *table);

// Another program holding a lock on the database file for as long as it lives (a transaction
// of its own, begun with `begin` and ended with ROLLBACK).
class HeldLock {
public:
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held() const { return held_; }

protected:
    HeldLock(const QString &file, const char *begin);
    ~HeldLock();

private:
    ::sqlite3 *db_ = nullptr;
    bool held_ = false;
};

// Another program reading the database file: while it lives it holds a read transaction, so
// a commit of the program cannot write the file (the tests set no busy wait, so it fails at once).
class HeldReadLock : public HeldLock {
public:
    explicit HeldReadLock(const QString &file);
};

// Another program in the middle of a save: while it lives it holds the file's write lock, so
// no write of the program can begin (reads still can).
class HeldWriteLock : public HeldLock {
public:
    explicit HeldWriteLock(const QString &file);
};

// Another program writing the file's pages: while it lives it holds the file's exclusive lock,
// so no other program reads or writes it.
class HeldExclusiveLock : public HeldLock {
public:
    explicit HeldExclusiveLock(const QString &file);
};

// Whether another process would get the write lock of `file` now, without waiting: a child
// process asks for it as SQLite does (a write lock on the reserved byte) through a descriptor
// of its own, using no SQLite state of this process, whose view of the locks it would inherit.
bool another_process_may_write(const QString &file);

} // namespace support
