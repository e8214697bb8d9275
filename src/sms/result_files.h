#pragma once
// The result files of the latest SMS send, "succsms.txt" and "failsms.txt" in the working
// folder: deleted and made anew by every send of every page, one line (and CR LF) per gateway
// list written, in UTF-8. They hold members' mobile numbers until the next send, so each is
// made readable by its owner alone.
#include <QFile>
#include <QString>

inline const QString kSuccFile = QStringLiteral("succsms.txt");
inline const QString kFailFile = QStringLiteral("failsms.txt");

class ResultFiles {
public:
    // Deletes both files and opens them anew, empty. A file that cannot be opened loses its
    // lines; the send goes on.
    ResultFiles();
    ~ResultFiles() { close(); }
    ResultFiles(const ResultFiles &) = delete;
    ResultFiles &operator=(const ResultFiles &) = delete;

    // One line to each file: the accepted list to "succsms.txt", the failed list to
    // "failsms.txt".
    void write(const QString &succ, const QString &fail);
    void close();

private:
    QFile succ_, fail_;
};

// Shows a result file of the working folder with the desktop's application for text files,
// whether or not it exists yet; reports nothing.
void open_result_file(const QString &name);
