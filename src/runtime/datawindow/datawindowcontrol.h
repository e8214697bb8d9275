#pragma once
// The DataWindow control of a window: the engine and the widget that shows it. Grid and
// tabular definitions show their header band above scrolled rows; freeform definitions place
// their objects by their coordinates, one detail band after another. Buttons of the definition
// print, toggle the print preview and turn pages.
//
// Events reach the window's scripts through the on... functions (or by overriding the virtual
// methods). Test driving acts as the user would: click(row, object), doubleClick, editItem,
// pressEnter, pressTab.
#include "runtime/control.h"
#include "runtime/datawindow/datawindow.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;

namespace rt {

class DataWindowControl : public ControlOf<QAbstractScrollArea>, public DataWindow {
public:
    explicit DataWindowControl(QWidget *parent = nullptr);
    ~DataWindowControl() override;
    ControlKind kind() const override { return ControlKind::DataWindow; }
    // In a window's control table the text column names the DataWindow object shown.
    QString Text() const override { return dataObject(); }
    void setText(const QString &dataObjectName) override
    {
        if (!dataObjectName.isEmpty()) setDataObject(dataObjectName);
    }

    // Rows move while the scroll box is dragged.
    void setLiveScroll(bool on);
    bool liveScroll() const { return liveScroll_; }
    bool inPreview() const { return preview_; }
    void setPreview(bool on);
    int currentPage() const { return page_; }

    // ---- Events
    // clicked and doubleclicked: the row (0 on the header) and the name of the object under the
    // pointer ("" on empty space).
    std::function<void(long row, const QString &dwo)> onClicked;
    std::function<void(long row, const QString &dwo)> onDoubleClicked;
    // itemchanged: 0 accepts the new value, 1 rejects it and keeps the focus in the cell, 2
    // rejects it and lets the focus move on.
    std::function<int(long row, const QString &column, const QString &data)> onItemChanged;
    std::function<void(long row)> onRowFocusChanged;
    // A button object of the definition was clicked (after its own action).
    std::function<void(const QString &button)> onButtonClicked;
    // enterkey: a non-zero result suppresses the grid's own Enter (moving to the next row).
    std::function<int()> onEnterKey;
    // mousemove: row, object name and object type ("column", "text", "compute", ...).
    std::function<void(long row, const QString &dwo, const QString &type)> onMouseMove;

    // ---- Test driving
    void click(long row, const QString &object);
    void doubleClick(long row, const QString &object);
    // The user types `text` into the cell (opening it when needed) and leaves it: the item
    // checks and itemchanged run. Returns the result of the edit (1 written, -1 refused).
    int editItem(long row, const QString &column, const QString &text);
    void pressEnter();
    void pressTab();
    void moveMouse(long row, const QString &object);

    // The object under a point of the viewport: row (0 header band) and object index, -1 when
    // no object is there.
    int objectAt(const QPoint &pos, long *row) const;
    // Where the object of a row stands in the viewport.
    QRect objectRect(int object, long row) const;

    int AcceptText() override;
    QString GetText() const override;

protected:
    virtual void clicked(long row, const QString &dwo);
    virtual void doubleClicked(long row, const QString &dwo);
    virtual int itemChanged(long row, const QString &column, const QString &data);
    virtual void buttonClicked(const QString &button);
    // Runs one event script of the control under its name, its runtime errors reported.
    void runEvent(const char *event, const std::function<void()> &script);

    void changed() override;
    void rowFocusChanged(long row) override;
    long visibleRowCount() const override { return visibleRows(); }
    void rowsReplaced() override;
    void rowsMoving() override;

    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Tab in an open cell moves to the next column, as it does on the grid itself.
    bool eventFilter(QObject *o, QEvent *e) override;
    // Tab on a grid with columns to type into moves among them and stays in the grid; a grid
    // without such columns hands Tab on to the next control of the window.
    bool focusNextPrevChild(bool next) override;

private:
    int headerHeight() const;
    int detailHeight() const;
    int visibleRows() const;
    void updateScrollBars();
    void pressObject(long row, int object, bool twice);
    void openEditor(long row, int column);
    void closeEditor();
    // Runs the item checks for the text in the open cell; 1 written or nothing to write,
    // -1 refused (the cell stays open when the script asks so).
    int commitEditor();
    int applyEdit(long row, int column, const QString &data);
    void moveToNextColumn();
    bool hasTabColumns() const;
    int editableColumnObject(int column) const;
    void buttonAction(int object);

    bool liveScroll_ = true;
    bool preview_ = false;
    int page_ = 1;
    bool inScrollUpdate_ = false;
    QPointer<QWidget> editor_;
    long editRow_ = 0;
    int editColumn_ = 0;
};

} // namespace rt
