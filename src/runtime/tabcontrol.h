#pragma once
// The tab control and its pages. A page is a panel of the tab control; the controls standing
// on it are controls of the window's table like any other (one name each, one line each),
// handed to their page after create():
//
//   create({ ..., RT_CONTROL(tab_1).at(919, 32, 2327, 1356).tab(50),
//            RT_CONTROL(ie_2).at(59, 64, 603, 928), ... });
//   tab_1.addPage(tabpage_3, QStringLiteral("自定义客户"));
//   tabpage_3.holds({&ie_2, ...});     // positions now count from the page's corner
//
// Pages are numbered from 1 in the order they were added; the first is shown at the start.
// Only the controls of the page shown can be seen or take the focus.
#include "runtime/control.h"

#include <QTabWidget>
#include <functional>
#include <initializer_list>

namespace rt {

class TabPage : public ScriptControlOf<QWidget> {
public:
    TabPage();
    ControlKind kind() const override { return ControlKind::Other; }
    QString Text() const override { return caption_; }
    // Moves controls of the window onto this page, each keeping its position and visibility.
    void holds(std::initializer_list<Control *> controls);

private:
    friend class Tab;
    QString caption_;
};

class Tab : public ScriptControlOf<QTabWidget> {
public:
    Tab();
    ControlKind kind() const override { return ControlKind::Other; }
    void addPage(TabPage &page, const QString &caption);
    int SelectedTab() const { return currentIndex() + 1; }
    // Shows page `index`; returns it, -1 for a bad number. No selection event follows.
    int SelectTab(int index);
    // The user chose page `index`.
    std::function<void(int index)> onSelectionChanged;

    // Test driving: the user clicks the heading of page `index`.
    void chooseTab(int index);

private:
    bool scripted_ = false;
};

} // namespace rt
