#pragma once

#include <QString>

#include <functional>

// What the record editor asks of its client about the record's columns, and the large-object
// operations it has the client carry out (on OK, for the ones that change the record).
class RecordEditControllerDelegate
{
public:
    virtual ~RecordEditControllerDelegate() = default;

    virtual bool recordEditorColumnIsClobOrLargeString(const QString &column) = 0;
    virtual bool recordEditorColumnIsBlob(const QString &column) = 0;
    virtual bool recordEditorColumnIsBlobEmpty(const QString &column) = 0;
    // The file into the record's value, and the value into a file, on a worker; then runs on the main
    // thread once the load has ended, however it ended.
    virtual void recordEditorLoadBlobFor(const QString &column, const QString &path,
                                         std::function<void()> then) = 0;
    virtual void recordEditorSaveBlobFor(const QString &column, const QString &path) = 0;
    virtual bool recordEditorClearBlobFor(const QString &column) = 0;
};
