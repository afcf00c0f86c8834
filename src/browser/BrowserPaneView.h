#pragma once

#include <QWidget>

class BrowserMDUpdateView;
class BrowserOutlineView;
class QComboBox;
class QLineEdit;
class QToolButton;

// The browser pane's widgets: the schema pop-up and the search field in the header, the outline in its
// column, the New and action buttons in the bottom bar, and the badge of a background metadata update,
// kept in the lower-left corner above that bar. Only their layout and focus; the pane's controller wires
// them. Main thread.
class BrowserPaneView : public QWidget
{
public:
    explicit BrowserPaneView(QWidget *parent = nullptr);

    QComboBox *schemaSelection() const { return schemaSelection_; }
    QLineEdit *searchField() const { return searchField_; }
    BrowserOutlineView *outline() const { return outline_; }
    BrowserMDUpdateView *badge() const { return badge_; }
    QToolButton *actionButton() const { return actionButton_; }
    QToolButton *newButton() const { return newButton_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QComboBox *schemaSelection_ = nullptr;
    QLineEdit *searchField_ = nullptr;
    BrowserOutlineView *outline_ = nullptr;
    BrowserMDUpdateView *badge_ = nullptr;
    QToolButton *actionButton_ = nullptr;
    QToolButton *newButton_ = nullptr;
};
