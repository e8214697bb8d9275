/*
 * Empties and reopens the two result files for one send. The constructor deletes both and opens
 * each for appending with owner-only permissions. write adds one UTF-8 line to each file that
 * opened, and close ends both. open_result_file hands a file's absolute path to the desktop.
 */
#include "sms/result_files.h"

#include "runtime/desktop.h"

#include <QDir>

ResultFiles::ResultFiles() : succ_(kSuccFile), fail_(kFailFile)
{
    QFile::remove(kSuccFile);
    QFile::remove(kFailFile);
    // Members' mobile numbers: readable by the owner alone.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    succ_.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly);
    fail_.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly);
}

void ResultFiles::write(const QString &succ, const QString &fail)
{
    if (succ_.isOpen()) succ_.write((succ + QStringLiteral("\r\n")).toUtf8());
    if (fail_.isOpen()) fail_.write((fail + QStringLiteral("\r\n")).toUtf8());
}

void ResultFiles::close()
{
    succ_.close();
    fail_.close();
}

void open_result_file(const QString &name)
{
    rt::openWithDefaultApplication(QDir::current().absoluteFilePath(name));
}
