/*
 * Drives the stored-code editor. Two syntax-coloured storages hold the header and, for packages,
 * the body of whatever procedure object the root client currently has. resetProcedureFromRoot
 * reloads them from the backend, and sourceUpdated pushes user edits back. compileAndCommit builds
 * the source in a reserved background run, and execute fills in input parameters and reports
 * results. The filling_ flag tells backend loads apart from edits, and delegate callbacks check
 * alive_ so that an answer arriving after destruction does nothing.
 */
#include "ddl/ProcedureEditorController.h"

#include "client/VornProcedureClient.h"
#include "ddl/ProcedureEditorControllerDelegate.h"
#include "ddl/ProcedureExecutionMessage.h"
#include "ddl/ProcedureWarnings.h"
#include "editor/SQLEditorTextStorage.h"
#include "platform/Preferences.h"
#include "status/StatusManager.h"
#include "status/TransactionStatusTexts.h"

#include <QCoreApplication>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace
{

QString text(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

QString procedureText(const char *source)
{
    return text("procedure", source);
}

// Undo never reaches across a reload.
void dropUndo(SQLEditorTextStorage &storage)
{
    // Turning undo off discards the history gathered so far; turning it back on starts recording
    // afresh for later edits.
    storage.setUndoRedoEnabled(false);
    storage.setUndoRedoEnabled(true);
}

// The storage's text with its syntax colours, appended at the cursor.
void appendColoured(QTextCursor &cursor, SQLEditorTextStorage &storage)
{
    // The whole text is recoloured first, so each block's layout formats are current before they
    // are copied.
    storage.redrawSyntaxInRange({0, storage.length()});
    for (QTextBlock block = storage.begin(); block.isValid(); block = block.next()) {
        // A new block goes before every block but the first, so the first line lands in the
        // cursor's current block and no empty line is added.
        if (block != storage.begin())
            cursor.insertBlock();
        const int start = cursor.position();
        cursor.insertText(block.text());
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            QTextCursor span(cursor.document());
            // Format ranges are relative to their block, so they are shifted by the position where
            // that block's text began in the copy.
            span.setPosition(start + range.start);
            span.setPosition(start + range.start + range.length, QTextCursor::KeepAnchor);
            span.mergeCharFormat(range.format);
        }
    }
}

// "/**…**/" around a title, as the printed package shows its two parts.
QString banner(const QString &title)
{
    const QString stars(title.size(), QLatin1Char('*'));
    return QStringLiteral("/**%1**\n * %2 *\n **%1**/\n").arg(stars, title);
}

// The compile worker's answer to its completion: needsConsent and failed are never both set, and
// renamed is set only together with stillAvailable.
struct CompileResult {
    bool failed = false;
    bool stillAvailable = false;
    bool renamed = false;
    // Not built: the transaction holds other changes that the build's commit would take along.
    bool needsConsent = false;
    qint64 otherRowChanges = 0;
};

} // namespace

ProcedureEditorController::ProcedureEditorController(VornRootClientPtr vornRoot)
    : ConnectedController(std::move(vornRoot)), header_(std::make_unique<SQLEditorTextStorage>()),
      body_(std::make_unique<SQLEditorTextStorage>())
{
    // Both storages start with the root's default reserved words; fillTexts later replaces them
    // with the connection's own lists.
    const QStringList words = this->vornRoot()->defaultReservedWords();
    header_->setReservedWords(words);
    body_->setReservedWords(words);
}

ProcedureEditorController::~ProcedureEditorController() = default;

bool ProcedureEditorController::rootFree() const
{
    // The root is free only while it is connected and not reserved by another run; canCompile,
    // canExecute and the package selection all depend on this.
    return vornRoot()->hasConnection() && !vornRoot()->reserved();
}

void ProcedureEditorController::resetProcedureFromRoot(bool afterCompile, bool errorsDisplayed)
{
    // procedure_ is read again from the root each time, so it follows whatever object the root now
    // holds, or becomes null.
    procedure_ = vornRoot()->procedure();
    filling_ = true;
    // After a compile the texts are kept and refilled only when the backend source differs, so the
    // editor is not reset needlessly.
    if (!afterCompile) {
        header_->replaceContents(QString());
        body_->replaceContents(QString());
    }
    if (procedure_) {
        if (procedure_->supportSourceEdit()) {
            const QString source = procedure_->getSource();
            const QString bodySource = procedure_->getBodySource();
            // A difference in either part refills both storages.
            if (source != header_->string() || bodySource != body_->string())
                fillTexts(source, bodySource);
            reloadSelectableProcedures();
        } else {
            // An object that is not a function, procedure or package gets the untranslated line
            // "ERROR" in place of the message.
            const char *kind = procedure_->isFunction()    ? "this function"
                               : procedure_->isProcedure() ? "this procedure"
                               : procedure_->isPackage()   ? "this package"
                                                           : nullptr;
            const QString line =
                kind ? procedureText("The source for %1 cannot be loaded and edited").arg(procedureText(kind))
                     : QStringLiteral("ERROR");
            // Only the header is written here; the body keeps its text, which is empty unless this
            // call follows a compile.
            header_->replaceContents(QStringLiteral("\n/*\n * %1\n */").arg(line));
        }
    }
    // sourceUpdated ignores every change made while filling_ was set, so the backend text is not
    // sent back as an edit.
    filling_ = false;
    dropUndo(*header_);
    dropUndo(*body_);
    if (!procedure_)
        return;
    loadWarnings();
    // The warnings summary appears only after a build whose errors were not already displayed; a
    // plain reload loads the warnings silently.
    if (!warnings_.isEmpty() && afterCompile && !errorsDisplayed && statusManager())
        statusManager()->runInfoWithTitle(procedureText("Procedure has warnings after building"),
                                          ProcedureWarnings::summary(warnings_));
}

void ProcedureEditorController::fillTexts(const QString &source, const QString &bodySource)
{
    const VornRootClientPtr &root = vornRoot();
    const QString type = root->connectionType();
    const QStringList reserved = root->reservedWords();
    const QStringList context = root->contextWords();
    // Each storage is emptied before its dialect and word lists change, so no old text is
    // recoloured under the new settings; the new texts go in afterwards.
    for (SQLEditorTextStorage *storage : {header_.get(), body_.get()}) {
        storage->replaceContents(QString());
        storage->setDialectForConnectionType(type);
        storage->setReservedWords(reserved);
        storage->setContextWords(context);
    }
    header_->replaceContents(source);
    body_->replaceContents(bodySource);
}

void ProcedureEditorController::loadWarnings()
{
    warnings_.clear();
    if (procedure_)
        warnings_ = procedure_->getWarnings();
}

void ProcedureEditorController::sourceUpdated()
{
    // The texts filled from the backend are no edits.
    if (filling_ || !procedure_ || !procedure_->supportSourceEdit())
        return;
    procedure_->updateSource(header_->string());
    procedure_->updateBodySource(body_->string());
}

void ProcedureEditorController::reloadSelectableProcedures()
{
    members_.clear();
    bodyMembers_.clear();
    // Only packages list members; for any other object both lists stay empty.
    if (!isPackage())
        return;
    members_ = selectableProceduresInParsedComponents(header_->parsedComponents());
    bodyMembers_ = selectableProceduresInParsedComponents(body_->parsedComponents());
}

bool ProcedureEditorController::isPackage() const
{
    return procedure_ && procedure_->isPackage();
}

bool ProcedureEditorController::hasEditableSource() const
{
    return procedure_ && procedure_->supportSourceEdit();
}

QStringList ProcedureEditorController::packageProcedures() const
{
    return procedure_ ? procedure_->getPackageProcedures() : QStringList();
}

QString ProcedureEditorController::selectedPackageProcedure() const
{
    return procedure_ ? procedure_->getSelectedPackageProcedure() : QString();
}

void ProcedureEditorController::setSelectedPackageProcedure(const QString &member)
{
    if (procedure_)
        procedure_->setSelectedPackageProcedure(member);
}

bool ProcedureEditorController::canChangeSelectedPackageProcedure() const
{
    return rootFree() && isPackage();
}

bool ProcedureEditorController::canCompile() const
{
    // A compile needs unsaved changes, so it requires canRevert, which already demands edit
    // support and a dirty source.
    return rootFree() && canRevert();
}

bool ProcedureEditorController::canRevert() const
{
    return hasEditableSource() && procedure_->sourceIsDirty();
}

void ProcedureEditorController::compileAndCommit(bool commitOtherChanges)
{
    if (!procedure_)
        return;
    RootLease lease = leaseRoot(text("activity", "Updating stored procedure"));
    // If no lease is granted, nothing runs.
    if (!lease)
        return;
    runReserved(
        std::move(lease),
        {QStringLiteral("ProcedureEditorController.compileAndCommit"),
         procedureText("Error updating procedure")},
        [root = vornRoot(), status = statusManager(), procedure = procedure_, commitOtherChanges,
         opened = procedure_->name()] {
            CompileResult result;
            // A build commits (or, where DDL commits by itself, is committed by the database): work the
            // user has not committed would go along unasked.
            if (!commitOtherChanges && root->dirty()) {
                result.needsConsent = true;
                result.otherRowChanges = procedure->uncommittedRowChanges();
                return result;
            }
            status->setActiveConnectionStatus(procedureText("Updating procedure"));
            procedure->commitSource();
            const BackendOutcome outcome = root->lastOutcome();
            // The outcome tests false on failure and then carries the backend's errorMessage.
            if (!outcome) {
                result.failed = true;
                status->runErrorWithTitle(
                    text("browser", "Database error"),
                    QStringLiteral("%1\n%2").arg(
                        procedureText("A database error occurred while trying to update the procedure."),
                        outcome.errorMessage));
                status->setConnectionStatus(procedureText("Error updating procedure"), outcome.errorMessage);
                return result;
            }
            status->setConnectionStatus(procedureText("Procedure updated successfully"));
            const std::shared_ptr<VornProcedureClient> current = root->procedure();
            // After a build the root may hold another object: it counts as still available only if
            // it exists and is editable, and as renamed only if its name differs from the one
            // opened.
            result.stillAvailable = current && current->supportSourceEdit();
            result.renamed = result.stillAvailable && current->name() != opened;
            return result;
        },
        [this](const CompileResult &result) {
            // The consent question and the post-build refresh exclude each other; a build waiting
            // for consent has not run.
            if (result.needsConsent)
                askToCommitOtherChanges(result.otherRowChanges);
            else
                didCompile(result.failed, result.stillAvailable, result.renamed);
        },
        [](const QString &) {
            // A run that fails outside the worker counts as a failed build, so didCompile reloads
            // with errors treated as already shown.
            return CompileResult{true, false, false, false, 0};
        });
}

void ProcedureEditorController::askToCommitOtherChanges(qint64 otherRowChanges)
{
    if (!procedureDelegate_)
        return;
    procedureDelegate_->procedureEditorNeedsConsentToCommit(
        otherRowChanges, [this, alive = std::weak_ptr<const char>(alive_)](bool agreed) {
            if (agreed && alive.lock() && canCompile())
                compileAndCommit(true);
        });
}

void ProcedureEditorController::didCompile(bool failed, bool stillAvailable, bool renamed)
{
    // A failed build still reloads, with errors counted as displayed so no warnings summary
    // follows; a successful build that left no editable object skips the reload.
    if (failed)
        resetProcedureFromRoot(true, true);
    else if (stillAvailable)
        resetProcedureFromRoot(true, false);
    if (!procedureDelegate_)
        return;
    // The flag is false only when the build succeeded and left no editable object.
    procedureDelegate_->procedureEditorCompiledProcedure(this, failed || stillAvailable);
    if (renamed)
        procedureDelegate_->procedureEditorBuiltUnderAnotherName(this);
}

void ProcedureEditorController::revert()
{
    if (!canRevert())
        return;
    // The backend revert comes first, so the reload reads the restored source.
    procedure_->revert();
    resetProcedureFromRoot();
    if (procedureDelegate_)
        procedureDelegate_->procedureEditorRevertedProcedure(this);
}

bool ProcedureEditorController::canExecute() const
{
    // Running needs the built source: pending edits, or warnings that ProcedureWarnings says hold
    // a run, block it.
    return rootFree() && procedure_ && !ProcedureWarnings::holdRun(warnings_) && !procedure_->sourceIsDirty();
}

void ProcedureEditorController::execute()
{
    if (!rootFree() || !procedure_)
        return;
    const QVariantList columns = procedure_->inputOutputColumns();
    QStringList names;
    // Inputs are found by column index, and each one's name comes from the "name" entry of its
    // column map.
    for (int i = 0; i < columns.size(); ++i) {
        if (procedure_->isInputColumn(i))
            names << columns.at(i).toMap().value(QStringLiteral("name")).toString();
    }
    // With no inputs the run starts at once with an empty answer.
    if (names.isEmpty()) {
        executeAfterParameterInput(ParameterAnswer{});
        return;
    }
    if (!procedureDelegate_)
        return;
    procedureDelegate_->procedureEditorControllerNeedsParameters(
        names,
        [this, alive = std::weak_ptr<const char>(alive_)](const std::optional<ParameterAnswer> &answer) {
            // An empty optional answer reaches executeAfterParameterInput, which then returns
            // without running.
            if (!alive.expired())
                executeAfterParameterInput(answer);
        },
        parameterCache_);
}

void ProcedureEditorController::executeAfterParameterInput(const std::optional<ParameterAnswer> &answer)
{
    if (!answer || !procedure_)
        return;
    // Answered values are cached by name and offered again on the next run; a name missing from
    // the values stores an empty QVariant.
    for (const QString &name : answer->parameterNames)
        parameterCache_.insert(name, answer->parameterValues.value(name));
    RootLease lease = leaseRoot(text("activity", "Executing stored procedure"));
    if (!lease)
        return;
    // The flag is cleared by the worker right after doExecute and again by the completion, so it
    // ends up false after both success and error.
    localRunning_->store(true);
    runReserved(
        std::move(lease),
        {QStringLiteral("ProcedureController._executeQueriesThread"),
         procedureText("Error executing procedure")},
        [root = vornRoot(), status = statusManager(), procedure = procedure_, cache = parameterCache_,
         running = localRunning_] {
            status->setActiveConnectionStatus(text("activity", "Executing stored procedure"));
            QVariantList columns = procedure->inputOutputColumns();
            // Values come from the cache copy taken when the run was scheduled, not from the live
            // cache.
            for (int i = 0; i < columns.size(); ++i) {
                if (procedure->isInputColumn(i))
                    procedure->setValueForColumn(i,
                                                 cache.value(columns.at(i).toMap().value("name").toString()));
            }
            procedure->doExecute();
            running->store(false);
            const BackendOutcome outcome = root->lastOutcome();
            if (!outcome) {
                // The backend code INVALID_INPUT is replaced by a readable message; other errors
                // are shown as given.
                const QString message = outcome.errorMessage == QLatin1String("INVALID_INPUT")
                                            ? text("resultset", "You've entered an invalid value.")
                                            : outcome.errorMessage;
                status->setConnectionStatus(TransactionStatusTexts::failedStatementStatus(
                                                *root, procedureText("Error executing procedure")),
                                            message);
                status->runErrorWithTitle(
                    procedureText("Database error"),
                    QStringLiteral("%1\n%2").arg(
                        text("resultset", "There was an error executing the procedure."), message));
                return;
            }
            // Columns are read again after doExecute, and each column is tested for both return
            // and output, so one column can add two entries.
            columns = procedure->inputOutputColumns();
            QList<ProcedureOutput> outputs;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant value = procedure->value(i);
                // A null value shows as the translated word "null" rather than as an empty string.
                const QString shown = value.isNull() ? procedureText("null") : value.toString();
                if (procedure->isReturnColumn(i))
                    outputs.append({ProcedureExecutionMessage::resultKey, shown});
                if (procedure->isOutputColumn(i))
                    outputs.append({columns.at(i).toMap().value("name").toString(), shown});
            }
            const ProcedureExecutionKind kind{procedure->isFunction(),
                                              procedure->isProcedure(),
                                              procedure->isPackageFunction(),
                                              procedure->isPackageProcedure(),
                                              procedure->name(),
                                              procedure->getSelectedPackageProcedure()};
            QStringList tables;
            // Each returned result is a map with "columns", "rows" and "more" entries, and it
            // becomes one text table.
            for (const QVariant &result : procedure->returnedResults()) {
                const QVariantMap returned = result.toMap();
                QList<QVariantList> rows;
                for (const QVariant &row : returned.value(QStringLiteral("rows")).toList())
                    rows << row.toList();
                tables << ProcedureExecutionMessage::rowsText(
                    returned.value(QStringLiteral("columns")).toStringList(), rows,
                    returned.value(QStringLiteral("more")).toBool());
            }
            QString message = ProcedureExecutionMessage::text(kind, outputs);
            if (!tables.isEmpty()) {
                // A function's rows are its result; a procedure's come before its out values.
                const bool outValues =
                    std::any_of(outputs.begin(), outputs.end(), [](const ProcedureOutput &o) {
                        return o.name != ProcedureExecutionMessage::resultKey;
                    });
                // Example: a procedure with two result sets and one out value shows both tables
                // followed by the out-value message; a function that returned rows shows only the
                // tables, and its result message is dropped.
                if (procedure->isProcedure() && outValues)
                    tables << message;
                message = tables.join(QStringLiteral("\n\n"));
            }
            status->runInfoWithTitle(ProcedureExecutionMessage::title(kind), message);
            status->setConnectionStatus(procedureText("Successfully executed procedure"));
        },
        [this] {
            // The completion only clears the flag and notifies the delegate; the worker has
            // already reported the result or the error.
            localRunning_->store(false);
            if (procedureDelegate_)
                procedureDelegate_->procedureUpdated();
        },
        [](const QString &) {});
}

void ProcedureEditorController::cancelExecution()
{
    const VornRootClientPtr &root = vornRoot();
    if (!root->hasConnection())
        return;
    const std::shared_ptr<VornProcedureClient> current = root->procedure();
    // Only a running query that is not already being cancelled is cancelled, and the root's
    // current procedure is used rather than procedure_.
    if (current && current->running() && !current->cancelling())
        current->cancelQuery();
}

std::unique_ptr<QTextDocument> ProcedureEditorController::printViewNeedsContentString() const
{
    auto copy = std::make_unique<QTextDocument>();
    // The copy takes the header's default font, so uncoloured text prints as it looks in the
    // editor.
    copy->setDefaultFont(header_->defaultFont());
    QTextCursor cursor(copy.get());
    if (!isPackage()) {
        appendColoured(cursor, *header_);
        return copy;
    }
    const Preferences preferences;
    // The banner size follows the syntax font size preference, and the banners use the comment
    // colour.
    QFont font(QStringLiteral("Monaco"));
    font.setPointSize(int(preferences.integer(PreferenceKey::syntaxFontSize)));
    QTextCharFormat bannerFormat;
    bannerFormat.setFont(font);
    bannerFormat.setForeground(header_->syntaxCommentColor());
    // Packages print a banner before both the header and the body; other objects print the header
    // alone, without a banner.
    cursor.insertText(banner(text("printing", "Package header")), bannerFormat);
    appendColoured(cursor, *header_);
    cursor.insertText(QStringLiteral("\n\n") + banner(text("printing", "Package body")), bannerFormat);
    appendColoured(cursor, *body_);
    return copy;
}

QString ProcedureEditorController::printViewNeedsContentTypeString() const
{
    // Without an object, or for one that matches none of these kinds, the type is the untranslated
    // "unknown".
    if (!procedure_)
        return QStringLiteral("unknown");
    if (procedure_->isPackage())
        return text("printing", "Package");
    if (procedure_->isFunction())
        return text("printing", "Function");
    if (procedure_->isProcedure())
        return text("printing", "Procedure");
    return QStringLiteral("unknown");
}

QString ProcedureEditorController::printViewNeedsTitle() const
{
    return procedure_ ? procedure_->name() : QString();
}
