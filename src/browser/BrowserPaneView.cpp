/*
 * Builds the browser pane as one vertical stack: a fixed-height header with the schema pop-up
 * above the search field, the outline's column taking all spare height, and a fixed-height bottom
 * bar with the New and action buttons. The update badge is not in any layout, so resizeEvent
 * places it by hand. Focus policies keep every control out of the Tab chain.
 */
#include "browser/BrowserPaneView.h"

#include "browser/BrowserBottomView.h"
#include "browser/BrowserColumnView.h"
#include "browser/BrowserHeaderView.h"
#include "browser/BrowserMDUpdateView.h"
#include "browser/BrowserOutlineView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
QString browserText(const char *text)
{
    return QCoreApplication::translate("browser", text);
}

// Fixed pixel heights of the two bars; resizeEvent also uses bottomHeight to keep the badge just
// above the bottom bar.
constexpr int headerHeight = 58;
constexpr int bottomHeight = 24;

QToolButton *barButton(const QString &name, const QString &text, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}
} // namespace

BrowserPaneView::BrowserPaneView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BrowserPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new BrowserHeaderView;
    header->setFixedHeight(headerHeight);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(6, 4, 6, 5);
    headerLayout->setSpacing(3);
    schemaSelection_ = new QComboBox;
    schemaSelection_->setObjectName(QStringLiteral("BrowserSchemaSelection"));
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("BrowserSearchField"));
    searchField_->setPlaceholderText(browserText("Search"));
    searchField_->setClearButtonEnabled(true);
    headerLayout->addWidget(schemaSelection_);
    headerLayout->addWidget(searchField_);
    layout->addWidget(header);

    auto *column = new BrowserColumnView;
    outline_ = new BrowserOutlineView;
    outline_->setObjectName(QStringLiteral("BrowserOutlineView"));
    column->setOutlineView(outline_);
    // Stretch factor 1 gives the column every pixel the two fixed bars leave: a 600-pixel pane
    // leaves 600 − 58 − 24 = 518 for the outline.
    layout->addWidget(column, 1);

    auto *bottom = new BrowserBottomView;
    bottom->setFixedHeight(bottomHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 1, 4, 1);
    actionButton_ =
        barButton(QStringLiteral("BrowserActionButton"), QStringLiteral("⚙"), browserText("Actions"));
    newButton_ =
        barButton(QStringLiteral("BrowserNewButton"), QStringLiteral("+"), browserText("Create New"));
    bottomLayout->addWidget(newButton_);
    bottomLayout->addWidget(actionButton_);
    bottomLayout->addStretch(1);
    layout->addWidget(bottom);

    // The badge is a child of the pane, placed in resizeEvent, and starts fully transparent until
    // a background update shows it.
    badge_ = BrowserMDUpdateView::instance(this);
    badge_->setAlpha(0.0);
    // The pane comes first in the window: a new window's keyboard still starts in the SQL editor.
    // Clicks, Ctrl+Alt+B and the arrow keys from the search field reach the browser's controls.
    for (QWidget *control : std::initializer_list<QWidget *>{schemaSelection_, searchField_, outline_})
        control->setFocusPolicy(Qt::ClickFocus);
    // The bar buttons never take focus, so clicking one leaves the keyboard where it was.
    for (QWidget *button : std::initializer_list<QWidget *>{actionButton_, newButton_})
        button->setFocusPolicy(Qt::NoFocus);
}

void BrowserPaneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the badge's bottom edge on the bar's top edge at x 0: in a 400-pixel pane a 20-pixel
    // badge goes to y = 400 − 24 − 20 = 356.
    badge_->move(0, height() - bottomHeight - badge_->height());
}
