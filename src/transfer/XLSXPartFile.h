#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QXmlStreamWriter>

// A file of a workbook export (the package, or a part in the work folder): XML built in memory a piece
// at a time and written as UTF-8 whenever enough is pending, or raw bytes. Every write goes straight to the
// system, so a failure keeps the system's error number and the export can say why in words.
class XLSXPartFile
{
public:
    // Opens and truncates the file; failed() tells whether that worked.
    explicit XLSXPartFile(const QString &path);
    XLSXPartFile(const XLSXPartFile &) = delete;
    XLSXPartFile &operator=(const XLSXPartFile &) = delete;

    // Starts an XML document: its declaration, then xml() writes into what is pending.
    QXmlStreamWriter &startXml();
    // Writes out what is pending once it is large; false once a write failed.
    bool writeIfLarge();
    // Writes out what is pending, then the bytes.
    bool write(const QByteArray &bytes);
    // Writes out the rest and closes the file.
    bool finish();

    bool failed() const { return failed_; }
    // The system's error number of the failure; 0 when it gave none.
    int error() const { return error_; }

private:
    bool writeAll(const QByteArray &bytes);
    bool fail();

    QFile file_;
    QString pending_;
    QXmlStreamWriter writer_;
    bool failed_ = false;
    int error_ = 0;
};
