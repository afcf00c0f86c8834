#pragma once

#include "transfer/ImportFields.h"
#include "transfer/ImportOptions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A row of the source: source column name to the field's text.
using ImportRow = QHash<QString, QString>;

// The base of the import's file readers. A reader works on its own copy of the options (sharing the
// column objects), reads one file on one thread, and on opening for a preview detects the value type
// and format of each column and maps the columns to the target table.
class AbstractImporter
{
public:
    AbstractImporter(const ImportOptions &options, const QString &filePath);
    virtual ~AbstractImporter();
    AbstractImporter(const AbstractImporter &) = delete;
    AbstractImporter &operator=(const AbstractImporter &) = delete;

    ImportOptions &importOptions() { return options_; }
    QString filePath() const { return filePath_; }
    // What went wrong reading; empty when nothing did.
    QString error() const { return error_; }
    // What the user should know of what was read: fields that were not text in the encoding (shown
    // replaced), and lines whose text was not all read.
    virtual QStringList warnings() const { return warnings_; }
    // Why the row last read must not be written, naming its line; empty for a row that may be.
    QString rowRefusal() const { return rowRefusal_; }
    // Where the row last read starts in the file, as the user finds it there ("Line 12" of a text file,
    // where a record with quoted line breaks spans lines; "Row 12" of a sheet); empty where unknown.
    virtual QString rowPlace() const { return QString(); }
    bool runningPreview() const { return runningPreview_; }

    // Opens and positions at the first data row; a preview also detects types and maps columns.
    bool openForImport(bool preview);
    virtual void close() = 0;
    virtual std::optional<ImportRow> readNextRow() = 0;
    // The next row's fields in the order of the import columns (missing ones null), for the run that
    // reads every row: the reader's own, valid until the next read; none at the end. The default takes
    // them from readNextRow.
    virtual const ImportFields *readNextFields();
    virtual void autoDetect() = 0;
    virtual void autoDetectFormatOptions() = 0;
    virtual QString overviewFormatLine() const { return QString(); }
    int previewLoadRowCount() const { return options_.previewRowRestricted ? 100 : -1; }

    void detectColumnTypes();
    void autoDetectColumn(qsizetype index, const QString &type);
    void autoDetectColumn(ImportColumn &column, const QList<ImportRow> &rows, const QString &type);
    // Notes each imported number or date column whose values among the rows (the preview's) read
    // otherwise with the other decimal mark, or with day and month the other way round: the format read
    // by is a guess there, and the note shows it.
    void noteOtherReadings(const QList<ImportRow> &rows);
    // Maps the columns not yet mapped: by name when the file names its columns, else (and for columns
    // whose name no target has) by position. No two columns get the same target.
    void determineColumnMapping();

protected:
    virtual bool openSource() = 0;
    void setError(const QString &error) { error_ = error; }
    void addWarning(const QString &warning) { warnings_.append(warning); }
    void setRowRefusal(const QString &reason) { rowRefusal_ = reason; }
    QList<ImportRow> readRows(int limit);
    // The target's columns that source column n goes to, by position.
    QStringList targetsByPosition(qsizetype sourceColumns) const;
    void proposeFormatFor(ImportColumn &column);
    // The file keeps its numbers in one form whatever it shows (a workbook's), so no number reads two
    // ways.
    virtual bool numbersHaveOneForm() const { return false; }
    // Whether the value of the column, as last read, is a cell that names no value of any kind (a
    // workbook's date cell of a day that never was): detection passes over it, so that one such cell
    // does not make its column text, and the run refuses its row.
    virtual bool namesNoValue(const ImportColumn &column, const QString &value) const
    {
        Q_UNUSED(column);
        Q_UNUSED(value);
        return false;
    }

    ImportOptions options_;
    // The fields the default readNextFields last gave, or a reader's own that it fills alike.
    ImportFields fields_;

private:
    // Notes, for the preview, a number column whose values read otherwise with the other decimal mark.
    void noteOtherNumberReading(const ImportColumn &column, const QStringList &values);
    // Notes, for the preview, a date column whose values are days also with day and month swapped.
    void noteOtherDateReading(const ImportColumn &column, const QStringList &values);

    QString filePath_;
    QString error_;
    QStringList warnings_;
    QString rowRefusal_;
    // The rows types were detected on at this open (none when no detection ran).
    QList<ImportRow> detectionRows_;
    bool runningPreview_ = false;
};
