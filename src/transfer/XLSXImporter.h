#pragma once

#include "transfer/AbstractImporter.h"
#include "transfer/XLSXData.h"
#include "transfer/XLSXSharedStrings.h"
#include "transfer/XLSXStyles.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

class XLSXUnpackCache;

// Reads one worksheet of an Office Open XML workbook (.xlsx): the package is unpacked once through
// the controller's cache, the sheet's rows are streamed, and detection finds the sheets, the rows to
// skip and whether the first row holds column names. Import column 0 is the leftmost sheet column
// that holds a cell in any row.
class XLSXImporter : public AbstractImporter
{
public:
    static constexpr int maxColumns = 400;
    static constexpr int detectionRows = 200;

    XLSXImporter(const ImportOptions &options, const QString &filePath,
                 std::shared_ptr<XLSXUnpackCache> cache);
    ~XLSXImporter() override;

    void close() override;
    std::optional<ImportRow> readNextRow() override;
    const ImportFields *readNextFields() override;
    void autoDetect() override;
    void autoDetectFormatOptions() override;
    QString overviewFormatLine() const override;
    QString rowPlace() const override;
    QStringList warnings() const override;

    qint64 minColumnSpan() const { return minColumnSpan_; }

protected:
    bool openSource() override;
    bool numbersHaveOneForm() const override { return true; }
    bool namesNoValue(const ImportColumn &column, const QString &value) const override;

private:
    bool fail(const char *part);
    bool autoDetectSheets(const QString &workbookPath);
    bool loadPart(const QString &part, const char *what, auto &target);
    bool determineColumnSpan(const QString &sheetPath);
    XLSXrow *rowAt(qint64 index);
    std::optional<XLSXrow> nextRowFromBuffer(bool skipEmpty);
    void autoDetectSkipRows();
    void autoDetectContentHeaders();
    void ensureImportColumns();
    void determineColumnNames();
    // The address of the row's first imported cell that holds a formula without its result; empty
    // when none. Only the columns the import writes count when `written` is set.
    QString uncomputedCell(const XLSXrow &row, bool written) const;
    // Notes, once a column and kind, a date cell of the row that spreadsheet programs show as different days.
    void noteDisputedDates(const XLSXrow &row);
    // Why the row must not be written: a cell of a column the import writes as dates that names the day
    // that never was; empty when there is none.
    QString noDayRefusal(const XLSXrow &row) const;

    std::shared_ptr<XLSXUnpackCache> cache_;
    QString folder_;
    std::shared_ptr<const XLSXSharedStrings> sharedStrings_;
    std::optional<XLSXStyles> styles_;
    std::unique_ptr<XLSXData> rowData_;
    // Rows read from the sheet but not yet dropped: the row at index bufferStart_ is buffer_.front().
    std::deque<XLSXrow> buffer_;
    qint64 bufferStart_ = 0;
    qint64 rowPointer_ = 0;
    // The sheet's number of the row last read (0 before the first).
    qint64 rowNumber_ = 0;
    // The cells read so far that hold a formula without its result, for the preview's note.
    QStringList uncomputedCells_;
    // The notes on dates that programs read differently, and the columns and kinds they name.
    QStringList disputedDateNotes_;
    QSet<std::pair<qsizetype, int>> disputedDateKinds_;
    // By import column, the date cells read so far whose serial names no day (1900-02-29), and their
    // serials as the cells hold them.
    struct DisputedDateNote {
        QString serial;
        QString otherDay;
    };
    QMap<qsizetype, QStringList> noDayCells_;
    QHash<qsizetype, QSet<QString>> noDaySerials_;
    QHash<qsizetype, DisputedDateNote> noDayFirst_;
    // While detecting, rows already handed out stay, so that reading can go back to the first.
    bool keepRows_ = false;
    qint64 minColumnSpan_ = 0;
    qint64 columnCount_ = 0;
    bool date1904_ = false;
    bool autodetect_ = false;
    bool autodetectOptionsOnly_ = false;
};
