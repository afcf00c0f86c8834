/*
 * Declares the controller of the text-source page. It is a sub-page of the import assistant and
 * also the preview's delegate, so that a column clicked in the preview is chosen on this page.
 */
#pragma once

#include "transfer/ImportPreviewViewControllerDelegate.h"
#include "transfer/ImportSubViewController.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// How a text file is split into columns: delimited (separator, quotes, encoding, header, rows to
// skip) or fixed width (the width of each column and the filler character), with the preview of the
// source as read below.
class ImportPlainTextSourceInterpretationViewController : public ImportSubViewController,
                                                          public ImportPreviewViewControllerDelegate
{
public:
    // Builds the whole page. No options show until setImportController.
    ImportPlainTextSourceInterpretationViewController();

    void setImportController(ImportController *controller) override;
    void setImportPreviewViewController(ImportPreviewViewController *preview) override;
    // Copies the controller's options into the controls without running the handlers.
    void updateInterface() override;
    // The preview holds at least one row.
    bool canContinue() const override;

    // Writes every control but the format choice and the width editor into the options.
    void optionUpdate();
    // Writes only the delimited-or-fixed choice, then reloads.
    void formatOptionUpdate();
    // The user chose a column in the list: shows its width and selects it in the preview.
    void changeSelectedColumn(int index);
    // Stores the chosen column's new width, if a column with a width is chosen.
    void changeFixedColumnWidth(int width);
    // Splits the chosen column in two through ImportFixedWidths::split.
    void addFixedColumn();
    // Merges the chosen column into its neighbour through ImportFixedWidths::remove.
    void removeFixedColumn();
    void importPreviewViewControllerSelectedColumn(qint64 index) override;

    // These accessors hand out the page's controls and chosen column as they are. The page keeps
    // owning them.
    QButtonGroup *columnEncoding() const { return columnEncoding_; }
    QButtonGroup *separators() const { return separators_; }
    QLineEdit *customSeparator() const { return customSeparator_; }
    QComboBox *encoding() const { return encoding_; }
    QCheckBox *headers() const { return headers_; }
    QCheckBox *skipEmpty() const { return skipEmpty_; }
    QSpinBox *skipEmptyStart() const { return skipEmptyStart_; }
    QButtonGroup *quote() const { return quote_; }
    QButtonGroup *quoteEscape() const { return quoteEscape_; }
    QGroupBox *delimitedOptions() const { return delimitedOptions_; }
    QGroupBox *fixedWidthOptions() const { return fixedWidthOptions_; }
    QComboBox *fixedColumns() const { return fixedColumns_; }
    QSpinBox *fixedWidth() const { return fixedWidth_; }
    QPushButton *fixedAdd() const { return fixedAdd_; }
    QPushButton *fixedRemove() const { return fixedRemove_; }
    QLineEdit *fixedFiller() const { return fixedFiller_; }
    QLabel *previewWarnings() const { return previewWarnings_; }
    qint64 selectedColumn() const { return selectedColumn_; }

private:
    // Stores new widths in the options and then runs optionUpdate.
    void storeWidths(const QList<int> &widths);
    // Shows the chosen column's width with the width box's signals blocked.
    void showWidth();

    ImportPreviewViewController *preview_ = nullptr;
    QButtonGroup *columnEncoding_ = nullptr;
    QButtonGroup *separators_ = nullptr;
    QLineEdit *customSeparator_ = nullptr;
    QComboBox *encoding_ = nullptr;
    QCheckBox *headers_ = nullptr;
    QCheckBox *skipEmpty_ = nullptr;
    QSpinBox *skipEmptyStart_ = nullptr;
    QButtonGroup *quote_ = nullptr;
    QButtonGroup *quoteEscape_ = nullptr;
    QGroupBox *delimitedOptions_ = nullptr;
    QGroupBox *fixedWidthOptions_ = nullptr;
    QComboBox *fixedColumns_ = nullptr;
    QSpinBox *fixedWidth_ = nullptr;
    QPushButton *fixedAdd_ = nullptr;
    QPushButton *fixedRemove_ = nullptr;
    QLineEdit *fixedFiller_ = nullptr;
    QLabel *previewWarnings_ = nullptr;
    // The chosen column's index. It survives updateInterface clearing the list, and is clamped to
    // the widths there.
    qint64 selectedColumn_ = 0;
};
