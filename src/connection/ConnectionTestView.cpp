#include "connection/ConnectionTestView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

} // namespace

ConnectionTestView::ConnectionTestView(std::function<void()> onContinue, QObject *parent) : QObject(parent)
{
    view_ = new QWidget;
    auto *layout = new QVBoxLayout(view_);
    title_ = new QLabel(view_);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    resultView_ = new QLabel(view_);
    resultView_->setWordWrap(true);
    resultView_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultView_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    progress_ = new QProgressBar(view_);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    continueButton_ = new QPushButton(connectionText("Continue"), view_);
    continueButton_->setAutoDefault(false);
    connect(continueButton_, &QPushButton::clicked, this, std::move(onContinue));
    // Once the result shows, Continue is the default button: Return and keypad Enter press it. While
    // testing they do nothing, so a key pressed a moment late does not cancel the test.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), view_);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (continueButton_->isDefault())
                continueButton_->click();
        });
    }
    layout->addWidget(title_);
    layout->addWidget(resultView_, 1);
    layout->addWidget(progress_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(continueButton_);
    layout->addLayout(buttons);
}

void ConnectionTestView::start(const ConnectionTest::Target &target)
{
    // A test still finishing after a cancel keeps its own root; its result no longer reaches us.
    if (test_)
        abandon();
    title_->setText(connectionText("Testing connection"));
    resultView_->setText(connectionText("Please wait while Vorn tests the connection to the database."));
    continueButton_->setText(connectionText("Cancel"));
    continueButton_->setDefault(false);
    // The form the test replaces had the keyboard; the view's keys need it here.
    continueButton_->setFocus(Qt::OtherFocusReason);
    progress_->show();
    test_ = new ConnectionTest(this);
    connect(test_, &ConnectionTest::finished, this,
            [this](bool, const QString &resultText) { completed(resultText); });
    test_->start(target);
}

void ConnectionTestView::stop()
{
    if (test_ && test_->isRunning())
        abandon();
}

void ConnectionTestView::completed(const QString &resultText)
{
    title_->setText(connectionText("Connection test results"));
    continueButton_->setText(connectionText("Continue"));
    continueButton_->setDefault(true);
    progress_->hide();
    resultView_->setText(resultText);
}

void ConnectionTestView::abandon()
{
    // Its thread goes on to end its own root; its result must not reach the view of a newer test.
    test_->disconnect(this);
    test_->cancel();
    test_->deleteLater();
    test_ = nullptr;
}
