#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include "transfer/XLSXData.h"
#include "transfer/XLSXSharedStrings.h"

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

// The folders into which workbook packages were unpacked, so that the previews and the run of one
// import unpack a file once (only the parts the importer reads: the relationships, the workbook, its
// styles and shared strings, and each worksheet when it is read, all within one total limit for the
// package), and what every
// open reads alike from such a folder (a worksheet's column span, the shared strings), so that it is read
// once even when two opens ask at the same time. An entry counts only while the file keeps its size and
// modification time and the folder still exists; otherwise the file is unpacked anew. It holds one package:
// asking for another deletes the folders of those before. The owner (the import controller) clears it when
// the import ends; clearing and destruction delete the folders. Safe to use from several threads.
class XLSXUnpackCache
{
public:
    XLSXUnpackCache() = default;
    XLSXUnpackCache(const XLSXUnpackCache &) = delete;
    XLSXUnpackCache &operator=(const XLSXUnpackCache &) = delete;
    ~XLSXUnpackCache();

    // The folder holding the unpacked package; empty, with the reason in error, when it cannot be
    // unpacked (then nothing of it is left behind).
    QString folderFor(const QString &packagePath, QString *error);
    // Unpacks the part (its package-relative name) into the package's folder, unless it is there, within
    // what is left of the package's total limit. Null on success; else why not, and the folder is gone
    // (the next folderFor unpacks the package anew).
    QString unpackPart(const QString &packagePath, const QString &part);
    // The span of the worksheet file of an unpacked folder; none when the file cannot be read.
    std::optional<XLSXData::ColumnSpan> columnSpan(const QString &sheetPath);
    // The shared strings part of an unpacked folder; null when it cannot be read.
    std::shared_ptr<const XLSXSharedStrings> sharedStrings(const QString &partPath);
    void clear();

private:
    // Null when the parts were unpacked into the folder, else why not; what they wrote is added to written.
    static QString unpackReadParts(const QString &packagePath, const QString &folder, qint64 &written);

    struct Entry {
        qint64 size = 0;
        QDateTime modified;
        QString folder;
        // Bytes unpacked from the package so far, all parts together.
        qint64 written = 0;
    };

    // The value read from the part, read by the first who asks; the others wait for it.
    template <class Value>
    Value readOnce(QHash<QString, std::shared_future<Value>> &read, const QString &partPath,
                   const std::function<Value()> &reader);
    void forgetPartsIn(const QString &folder);

    std::mutex mutex_;
    QHash<QString, Entry> entries_;
    QHash<QString, std::shared_future<std::optional<XLSXData::ColumnSpan>>> spans_;
    QHash<QString, std::shared_future<std::shared_ptr<const XLSXSharedStrings>>> sharedStrings_;
};
