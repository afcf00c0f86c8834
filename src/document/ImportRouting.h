#pragma once

#include "document/AssistantRouting.h"
#include "elements/BrowserElement.h"
#include "transfer/ImportControllerDelegate.h"
#include "transfer/ImportViewControllerDelegate.h"

#include <memory>

class ImportController;
class StatementRouting;

// The document's import: it owns the import controller, answers it as its delegate and runs the
// import assistant on the document window, into a browser table or a table chosen in the assistant.
class ImportRouting : public AssistantRouting,
                      public ImportControllerDelegate,
                      public ImportViewControllerDelegate
{
public:
    ImportRouting(DocumentSession &session, DocumentWindow &window, BrowserRouting &browser,
                  StatementRouting &statements);
    ~ImportRouting() override;

    ImportController *importController() const { return importController_.get(); }
    // Starts the assistant with the table as target; without one, with the table the tab shows, if any.
    void startImport(const BrowserElementPtr &element);

    void importControllerHasUpdatedPreview(ImportController *) override;
    void importControllerStatusUpdated(ImportController *) override;
    QList<BrowserElementPtr> importControllerNeedsImportableBrowserElements(ImportController *) override;
    void importControllerInsertSqlIntoEditor(ImportController *, const QString &text) override;
    void importControllerChangedTargetRows(ImportController *controller) override;
    void importViewControllerFinishedSuccessful(ImportViewController *assistant, bool successful) override;

private:
    void updateAssistant();

    // The SQL editor takes the statements an import writes instead of running them.
    StatementRouting &statements_;
    std::unique_ptr<ImportController> importController_;
};
