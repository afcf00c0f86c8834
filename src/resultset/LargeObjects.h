#pragma once

#include "client/BackendOutcome.h"
#include "client/VornResultset.h"

#include <QString>

#include <functional>
#include <optional>

class ConnectedController;
class QWidget;

// The large objects of the rows a result-set model shows: which columns hold binary values or
// character large objects (or texts long enough to be shown like them), and binary values loaded from a
// file, saved to one and cleared. A transfer holds the root's reservation of the model's connection; a
// load or save runs on a worker while a progress window with Cancel stands over the caller's window, and
// a failure is shown in an alert. Rows are counted from 1. Main thread.
class LargeObjects
{
public:
    // resultset gives the model's current result set (null without one); rowChanged runs after every
    // transfer, whose row may have changed.
    LargeObjects(ConnectedController &connection, std::function<VornResultsetPtr()> resultset,
                 std::function<void()> rowChanged);

    bool columnIsBlob(const QString &columnName) const;
    // A binary column's value in the row is NULL.
    bool blobValueIsEmpty(const QString &columnName, qint64 row) const;
    // The size and first bytes of the row's value of the column when it is a binary value that is not
    // NULL (whatever the column's declared type); none for any other cell.
    std::optional<VornCell::Bytes> binaryValue(const QString &columnName, qint64 row) const;
    // A character large object, or else a text of the row in edit that is large.
    bool columnIsClobOrLargeString(const QString &columnName) const;
    // Whether a text is shown in several lines: more than 1000 characters or at least three line feeds.
    static bool isLargeString(const QString &text);
    // The file into the row's value, or the value into the file, on a worker; done(succeeded) follows on
    // the main thread, at once with false when the root is busy. Cancel in the progress window stops the
    // transfer before its next block and leaves the row and the file as they were.
    using Done = std::function<void(bool succeeded)>;
    void loadBlob(const QString &columnName, const QString &path, qint64 row, QWidget *window, Done done);
    void saveBlob(const QString &columnName, const QString &path, qint64 row, QWidget *window, Done done);
    // False when the root is busy or the backend failed.
    bool clearBlob(const QString &columnName, qint64 row);

private:
    using Call = std::function<void(VornResultset &)>;
    // Reports a failed transfer in a modal alert; whether it succeeded.
    bool reportOutcome(const BackendOutcome &outcome, const char *title, const char *sentence);
    void transfer(qint64 row, const char *activity, const char *progressText, Call call, const char *title,
                  const char *sentence, QWidget *window, Done done);
    bool runOnRow(qint64 row, const char *activity, const std::function<void(VornResultset &)> &call,
                  const char *title, const char *sentence);

    ConnectedController &connection_;
    std::function<VornResultsetPtr()> resultset_;
    std::function<void()> rowChanged_;
};
