// The file and folder dialogs speak the program's language whatever the desktop's is.
#include "runtime/application.h"
#include "runtime/dialogs.h"
#include "support/harness.h"
#include "support/waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The entries the open dialog lists in its detail view, each as its size, kind and date; the
// dialog is then cancelled. Waits at most five seconds for the dialog and its entries (stretched
// as every bounded wait is).
QMap<QString, QStringList> listedEntries(const std::function<void()> &openDialog, int entries)
{
    QMap<QString, QStringList> listed;
    const int waitMs = support::wait_ms(5000);
    QElapsedTimer waited;
    waited.start();
    std::function<void()> look = [&] {
        QFileDialog *d = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<QFileDialog *>(w); f && f->isVisible()) d = f;
        if (!d) {
            if (waited.elapsed() < waitMs) QTimer::singleShot(50, look);
            return;
        }
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        while (view && view->model()->rowCount(view->rootIndex()) < entries && waited.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The view lays the entries out after they have come.
        QElapsedTimer laidOut;
        laidOut.start();
        while (laidOut.elapsed() < support::wait_ms(200))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QAbstractItemModel *m = view ? view->model() : nullptr;
        for (int row = 0; m && row < m->rowCount(view->rootIndex()); ++row) {
            QStringList columns;
            for (int column = 1; column < 4; ++column) {
                const QString text = m->index(row, column, view->rootIndex()).data().toString();
                // A text that the column cuts is listed as cut (the view keeps three pixels on
                // each side of a text).
                const bool whole = view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(text) + 6;
                columns << (whole ? text : QStringLiteral("cut: ") + text);
            }
            listed[m->index(row, 0, view->rootIndex()).data().toString()] = columns;
        }
        d->reject();
    };
    QTimer::singleShot(0, look);
    openDialog();
    return listed;
}

// A backup folder as the restore's file dialog shows it: a folder, a backup of 128 KiB and a
// file of 5 bytes, with the kind, size and date in Chinese, as under a Chinese desktop, each
// shown whole.
TEST(FileDialogs, EntriesShowTheirKindSizeAndDateInChinese)
{
    support::app();
    ASSERT_TRUE(rt::useChineseStandardTexts()) << "Qt's Chinese texts are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("旧备份")));
    const QDateTime modified(QDate(2012, 12, 23), QTime(10, 30, 5));
    for (const auto &[name, size] : {std::pair{"数据备份1212231030.bak", 131073}, std::pair{"空.bak", 5}}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    const auto listed = listedEntries([&] {
        QString path, file;
        EXPECT_EQ(rt::GetFileOpenName(QStringLiteral("请选择已备份的文件"), path, file, QString(),
                                      QStringLiteral("备份文件(*.bak),*.bak"), dir.path()), 0);
    }, 3);
    const QString folder = QStringLiteral("旧备份"), backup = QStringLiteral("数据备份1212231030.bak"),
                  small = QStringLiteral("空.bak");
    ASSERT_TRUE(listed.contains(folder) && listed.contains(backup) && listed.contains(small))
        << QStringList(listed.keys()).join(u' ').toStdString();
    EXPECT_EQ(listed[folder][1], "文件夹");
    EXPECT_EQ(listed[backup][0], "128.00 KiB");
    EXPECT_EQ(listed[backup][2], "2012/12/23 10:30");
    EXPECT_EQ(listed[small][0], "5 字节");
}

} // namespace
