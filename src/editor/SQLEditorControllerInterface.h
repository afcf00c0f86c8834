#pragma once

#include "sql/TextRange.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class SQLEditorTextStorage;

// What the editor pane asks of the SQL editor model of the shown document: its text and the commands
// on the statement at the caret or the selection. The model implements it; the pane never owns it.
class SQLEditorControllerInterface
{
public:
    virtual ~SQLEditorControllerInterface() = default;

    virtual SQLEditorTextStorage *sqlEditorTextStorage() const = 0;

    // Whether a run could start now (connected, the connection free), wherever the caret is: Execute
    // stays available, and a caret at no statement is told so.
    virtual bool canExecuteSQL() { return true; }
    // Says that the range (a caret, or a selection) holds no statement to run.
    virtual void reportNothingToExecute(TextRange range) { Q_UNUSED(range); }
    // Says that the range holds no statement to explain.
    virtual void reportNothingToAnalyse(TextRange range) { Q_UNUSED(range); }
    // fastValidation answers without parsing long texts (menu validation).
    virtual bool canExecuteSQLInRange(TextRange range, bool fastValidation) = 0;
    // Runs the selection, or the block between blank lines around a caret; extendedRange receives
    // what runs. False where a blank line in the block around the caret may or may not end a statement:
    // nothing runs, the reason is told, and extendedRange receives what would run, for the pane to select.
    virtual bool executeSQLInRange(TextRange range, TextRange *extendedRange) = 0;
    // fastValidation: whether Analyse is available at all, wherever the caret is (it then says when there
    // is no statement); else whether the range holds a statement to explain.
    virtual bool canAnalyseSQLInRange(TextRange range, bool fastValidation) = 0;
    // Explains the selection, or the statement at a caret; false as for executeSQLInRange.
    virtual bool analyseSQLInRange(TextRange range, TextRange *extendedRange) = 0;
    virtual bool canFormatSQLInRange(TextRange range) = 0;
    // The formatted statement and the range it replaces; null when there is nothing to format.
    virtual QString formattedSQLInRange(TextRange range, TextRange *extendedRange) = 0;
    virtual bool canExportSQLInRange(TextRange range) = 0;
    virtual QString exportedSQLInRange(TextRange range, TextRange *extendedRange, const QString &format) = 0;
    // Export-format identifiers in menu order: "" a separator, "--…" a section header.
    virtual QStringList sqlExportFormats() const = 0;
    virtual QString displayNameForSqlExportFormat(const QString &format) const = 0;
    virtual bool canCancelExecution() = 0;
    virtual void cancelExecution() = 0;
};
