#pragma once
// The controls of the system's windows, named as its control kinds. Each is a thin wrapper of
// a Qt widget with the operations the scripts use (1-based item numbers, as the scripts count)
// and a test-driving part that acts as the user would (type, press Enter, leave, click,
// choose an item). Events reach the window's scripts through the on... functions, which a
// window binds to its named script methods (Window::bind). The Qt widget under each control is
// out of the scripts' reach: only the operations below exist for them.
//
// Events that only the user raises: an edit's modified event fires when the user has changed
// the text and then presses Enter or leaves the field, never for text a script sets; a list's
// selection event fires for the user's choice, never for a selection a script makes; check
// boxes and radio buttons raise clicked only when the user clicks them.
#include "runtime/control.h"
#include "runtime/picturebutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rt {

// The `modified` event of a control whose text the user can change: it fires once the user
// has changed the text and then pressed Enter or left the control, never for text a script set.
class EditableText {
public:
    std::function<void()> onModified;
protected:
    void userEdited() { userChanged_ = true; }
    void scriptEdited() { userChanged_ = false; }
    void fireModified(Control *c);
private:
    bool userChanged_ = false;
};

class SingleLineEdit : public ScriptControlOf<QLineEdit>, public EditableText {
public:
    SingleLineEdit();
    ControlKind kind() const override { return ControlKind::SingleLineEdit; }
    QString Text() const override { return text(); }
    // Text set by a script: no modified event follows from it.
    void setText(const QString &text) override;
    void setPassword(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
    // At most `characters` characters (0: no limit).
    void setLimit(int characters) { setMaxLength(characters > 0 ? characters : 32767); }
    void setDisplayOnly(bool on) { setReadOnly(on); }
    bool DisplayOnly() const { return isReadOnly(); }
    // Typed letters become upper or lower case.
    void setTextCase(TextCase c);
    // Selects `length` characters from `start` (1-based), as scripts do after refusing an entry.
    void SelectText(int start, int length);
    QString SelectedText() const { return selectedText(); }

    // Test driving: the user replaces the text with `text` (the field gets the focus first);
    // presses Enter.
    void type(const QString &text);
    void pressEnter() { pressKey(13); }

protected:
    void leaving() override { fireModified(this); }

private:
    QMetaObject::Connection caseConnection_;
};

class EditMask : public SingleLineEdit {
public:
    ControlKind kind() const override { return ControlKind::EditMask; }
    // The definition's mask: "#" a digit, "a" a letter or digit, "x" any character, "!" upper
    // case, "^" lower case; other characters stand as they are.
    void setMask(const QString &mask);
};

class MultiLineEdit : public ScriptControlOf<QPlainTextEdit>, public EditableText {
public:
    MultiLineEdit();
    ControlKind kind() const override { return ControlKind::MultiLineEdit; }
    QString Text() const override { return toPlainText(); }
    void setText(const QString &text) override;
    void setDisplayOnly(bool on) { setReadOnly(on); }
    bool DisplayOnly() const { return isReadOnly(); }
    void setLimit(int characters);
    void setScrollBars(bool vertical, bool horizontal);

    void type(const QString &text);

protected:
    void leaving() override { fireModified(this); }

private:
    bool scripted_ = false;
    int limit_ = 0;
};

class StaticText : public ScriptControlOf<QLabel> {
public:
    StaticText();
    ControlKind kind() const override { return ControlKind::StaticText; }
    QString Text() const override { return text(); }
    void setText(const QString &text) override { QLabel::setText(text); }
    void setTextAlign(TextAlign a);

    std::function<void()> onClicked;
    std::function<void()> onDoubleClicked;
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

class CommandButton : public ScriptControlOf<QPushButton> {
public:
    CommandButton();
    ControlKind kind() const override { return ControlKind::CommandButton; }
    QString Text() const override { return text(); }
    void setText(const QString &text) override { QPushButton::setText(text); }
    std::function<void()> onClicked;
    // Test driving: a click, which takes the focus first as the mouse does (so the field
    // being left raises its events before the click); nothing happens on a disabled button.
    void click() { clickAsUser([this] { QPushButton::click(); }); }
    // Enter on the focused button clicks it, after its key script has run; a button whose
    // key script acts on Enter itself turns this off so that the action runs once.
    void setEnterActsAsClick(bool on) { enterClicks_ = on; }
protected:
    // The arrow keys reach the key scripts only, which move the focus themselves: Qt's own
    // buttons move the focus on them too, which would add a second move to the script's.
    bool keyScripts(QKeyEvent *e) override;

private:
    bool enterClicks_ = true;
};

class CheckBox : public ScriptControlOf<QCheckBox> {
public:
    CheckBox();
    ControlKind kind() const override { return ControlKind::CheckBox; }
    QString Text() const override { return text(); }
    void setText(const QString &text) override { QCheckBox::setText(text); }
    bool Checked() const { return isChecked(); }
    void setChecked(bool on) { QCheckBox::setChecked(on); }   // by a script: no clicked event
    std::function<void()> onClicked;
    void click() { clickAsUser([this] { QCheckBox::click(); }); }
};

class RadioButton : public ScriptControlOf<QRadioButton> {
public:
    RadioButton();
    ControlKind kind() const override { return ControlKind::RadioButton; }
    QString Text() const override { return text(); }
    void setText(const QString &text) override { QRadioButton::setText(text); }
    bool Checked() const { return isChecked(); }
    // By a script: no clicked event. A script may uncheck the checked button of its group,
    // leaving none of the group checked.
    void setChecked(bool on);
    std::function<void()> onClicked;
    void click() { clickAsUser([this] { QRadioButton::click(); }); }
};

class GroupBox : public ScriptControlOf<QGroupBox> {
public:
    GroupBox();
    ControlKind kind() const override { return ControlKind::GroupBox; }
    QString Text() const override { return title(); }
    void setText(const QString &text) override { setTitle(text); }
};

class Picture : public ScriptControlOf<QLabel> {
public:
    Picture();
    ControlKind kind() const override { return ControlKind::Picture; }
    void setPictureName(const QString &name);
    QString PictureName() const { return pictureName_; }
    // Shown at its own size (true) or stretched over the control (false, the default).
    void setOriginalSize(bool on);
    // The picture shown while the control has the focus; the picture it had when this was set
    // comes back when the focus leaves.
    void setFocusPictureName(const QString &name);
    std::function<void()> onClicked;
    std::function<void()> onDoubleClicked;
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QString pictureName_;
    QString focusName_, unfocusedName_;
};

// Drawings on the window's surface, a rectangle and a line: nothing uses them, so they take no
// focus, no click and no key. They stand in the table's order, except that one lying under a
// group box it overlaps is drawn just above that box, as on the surface the box leaves showing
// (Window::create). The line is drawn in the text colour (the window text's unless the
// definition gives one), a rectangle's inside in the back colour (transparent unless given).
class Rectangle : public ScriptControlOf<QWidget> {
public:
    Rectangle();
    ControlKind kind() const override { return ControlKind::Rectangle; }
    // The width of the line around it, in pixels (at least 1).
    void setLineWidth(int pixels);
    int LineWidth() const { return lineWidth_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int lineWidth_ = 1;
};

class Line : public ScriptControlOf<QWidget> {
public:
    Line();
    ControlKind kind() const override { return ControlKind::Line; }
    void setLineWidth(int pixels);
    int LineWidth() const { return lineWidth_; }
    // The two ends, in the window's pixels; the control covers the line and its width.
    void setEnds(const QPoint &begin, const QPoint &end);
    QPoint BeginPoint() const;
    QPoint EndPoint() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int margin() const { return lineWidth_ / 2 + 1; }
    int lineWidth_ = 1;
    // The line runs from the left (top) end of its control unless these say otherwise.
    bool beginsRight_ = false, beginsBottom_ = false;
};

// Items of the two list kinds. Lists are sorted unless the definition says otherwise, in the
// reader's order of texts (runtime/textorder.h: Chinese by pinyin); an item's number is its
// place in the list, from 1.
class DropDownListBox : public ScriptControlOf<QComboBox>, public EditableText {
public:
    DropDownListBox();
    ControlKind kind() const override { return ControlKind::DropDownListBox; }

    void setSorted(bool on) { sorted_ = on; }
    bool sorted() const { return sorted_; }
    // Free entry besides the list.
    void setAllowEdit(bool on);

    int AddItem(const QString &item);              // number of the new item
    int InsertItem(const QString &item, int index);
    int DeleteItem(int index);                     // items left, -1 for a bad number
    int Reset();
    int TotalItems() const { return count(); }
    // Selects the first item after item `start` whose text begins with `text` (letter case
    // aside), going on from the first item when the end is reached; returns its number, or 0
    // (nothing selected) when none matches or `text` is empty.
    int SelectItem(const QString &text, int start = 0);
    // Selects item `index`; 0 selects nothing. Returns the number, -1 for a bad number.
    int SelectItem(int index);
    // The number of the first item after `start` whose text begins with `text`, or -1.
    int FindItem(const QString &text, int start = 0) const;
    int SelectedIndex() const { return currentIndex() + 1; }   // 0: nothing selected
    void SetRedraw(bool) {}
    QString Text() const override;                 // the selected item (or the typed text)
    QString Text(int index) const;                 // the text of item `index`
    void setText(const QString &text) override;    // selects the item of that text exactly

    // The user picked an item: from the opened list, with the arrow keys or the wheel. Text
    // typed into an editable list is no pick, even when it equals an item.
    std::function<void(int index)> onSelectionChanged;

    // Test driving: the user opens the list and chooses an item.
    void choose(const QString &text);
    void chooseIndex(int index);
    void type(const QString &text);                // free entry

protected:
    void leaving() override { fireModified(this); }
    void focusOutEvent(QFocusEvent *e) override;
    void showPopup() override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    int insertAt(const QString &item, int row);
    // After a script put a text into an editable list, and once the operator has left it: its
    // beginning in view.
    void showBeginning();
    bool sorted_ = true;
    // An item is being picked: the next activation of an editable list is a selection change.
    bool picking_ = false;
};
using DropDownList = DropDownListBox;

class ListBox : public ScriptControlOf<QListWidget> {
public:
    ListBox();
    ControlKind kind() const override { return ControlKind::ListBox; }

    void setSorted(bool on) { sorted_ = on; }
    // Several items may be selected (ctrl/shift extend the selection).
    void setMultiSelect(bool on);
    void setScrollBars(bool vertical, bool horizontal);

    int AddItem(const QString &item);
    int InsertItem(const QString &item, int index);
    int DeleteItem(int index);
    int Reset();
    int TotalItems() const { return count(); }
    int TotalSelected() const;
    int SelectItem(const QString &text, int start = 0);
    int SelectItem(int index);
    int FindItem(const QString &text, int start = 0) const;
    int SelectedIndex() const;                     // the first selected item, 0 for none
    QString SelectedItem() const;
    QString Text() const override { return SelectedItem(); }
    QString Text(int index) const;
    int SetState(int index, bool selected);
    bool State(int index) const;
    void SetRedraw(bool) {}

    std::function<void(int index)> onSelectionChanged;
    std::function<void(int index)> onDoubleClicked;

    // Test driving: the user clicks item `index` (with ctrl held in a multiple-selection list,
    // when `extend`); double-clicks it.
    void chooseIndex(int index, bool extend = false);
    void doubleClick(int index);

private:
    bool sorted_ = true;
};

} // namespace rt
