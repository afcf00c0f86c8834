// What tells the user which program this is: its one web address in every link and mail it
// offers, window titles in words, and its icon on every window and in About.
#include "app/VornDocumentController.h"
#include "platform/Bundle.h"
#include "settings/DocumentHelper.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace
{

// Stands in for the browser and the mail program.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every address handed over, in the order the commands opened them.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls the handler by the method name given to setUrlHandler, so this must
    // stay a slot named open.
    void open(const QUrl &url) { opened.append(url); }
};

QVariantMap buildInfo()
{
    // Reads the build's info dictionary from the folder named by VORN_BUILD_DIR, which the test
    // run must set.
    return Bundle(qEnvironmentVariable("VORN_BUILD_DIR")).infoDictionary();
}

// The address after "More info at " in a stored-settings header.
QString headerLink(const QString &text)
{
    const QRegularExpressionMatch match = QRegularExpression("More info at (\\S+) \\*/").match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

TEST(ApplicationIdentityTest, EveryLinkAndMailGoesToTheOneWebSite)
{
    UrlRecorder browser;
    // The handlers are installed before any command runs, so no real browser or mail program
    // opens.
    for (const char *scheme : {"https", "http", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
    VornDocumentController controller(buildInfo());
    controller.openVornWebsite(nullptr);
    controller.openWebsite(nullptr);
    controller.openSupport(nullptr);
    controller.sendFeedback(nullptr);
    // The handlers are removed before the first ASSERT, so a failing test does not leave them
    // pointing at this stack object.
    for (const char *scheme : {"https", "http", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
    // Each of the four commands has to open exactly one address.
    ASSERT_EQ(browser.opened.size(), 4);

    QString sql = "select 1;";
    // The header is written into sql in place; a null connection is passed.
    ASSERT_TRUE(DocumentHelper::createStorageSettingsForSQL(sql, nullptr, {}, {}));
    // The run script is found through VORN_SOURCE_DIR, which the test run must also set.
    QFile runScript(qEnvironmentVariable("VORN_SOURCE_DIR") + "/scripts/run");
    ASSERT_TRUE(runScript.open(QIODevice::ReadOnly));
    const QString demoScript = QString::fromUtf8(runScript.readAll());

    QSet<QString> sites;
    for (const QUrl &url : browser.opened) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_TRUE(url.scheme() == "https" || url.scheme() == "mailto");
        // For mailto, the path is user@host and the part after '@' is its site; for web addresses
        // the site is the host.
        sites.insert(url.scheme() == "mailto" ? url.path().section('@', 1) : url.host());
    }
    for (const QString &link : {headerLink(sql), headerLink(demoScript)}) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_TRUE(link.startsWith("https://"));
        sites.insert(QUrl(link).host());
    }
    // All six addresses (four opened, two from headers) have to resolve to one host.
    EXPECT_EQ(sites.size(), 1) << QStringList(sites.values()).join(", ").toStdString();
    EXPECT_EQ(browser.opened[0], browser.opened[1]) << "the maker's site is Vorn's own";
    EXPECT_FALSE(sites.contains(QString())) << "every address has a host";
}

TEST(ApplicationIdentityTest, RichTextWindowsAreTitledInWordsAndEveryWindowCarriesTheIcon)
{
    VornDocumentController controller(buildInfo());
    const QIcon icon = QApplication::windowIcon();
    // QIcon::pixmap never scales up, so a pixmap of full width means that size, or a larger one,
    // ships with the icon.
    for (int size : {16, 32, 48, 64, 128, 256, 512})
        EXPECT_EQ(icon.pixmap(size, size).width(), size) << "the icon ships at " << size;
    // X sends every listed size to the window manager with each window: the large ones are drawn
    // when asked for, never listed.
    const QList<QSize> listed = icon.availableSizes();
    // Six listed sizes, none above 128, while the 256 and 512 checks above still come back full
    // size.
    EXPECT_EQ(listed.size(), 6);
    for (const QSize &size : listed)
        EXPECT_LE(size.width(), 128);
    EXPECT_EQ(icon.pixmap(96, 96).width(), 96) << "a size between the shipped ones";

    const struct {
        // A pointer to a command member, called on the controller with a null sender.
        void (VornDocumentController::*command)(QObject *);
        QString title;
    } windows[] = {
        {&VornDocumentController::openReleaseNotes, "Release Notes"},
        {&VornDocumentController::openAcknowledgements, "Acknowledgements"},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.title.toStdString());
        (controller.*w.command)(nullptr);
        // The rich-text window the command just showed.
        AdvancedWindow *window = controller.richTextWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), w.title);
        // Equal cache keys mean the window carries the application's own icon, not merely an icon
        // that looks the same.
        EXPECT_EQ(window->windowIcon().cacheKey(), icon.cacheKey());
    }

    controller.runAboutPanel(nullptr);
    QWidget *about = nullptr;
    // The About window is found by its object name among the visible top-level windows; if there
    // are several, the last one wins.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "AboutWindow" && top->isVisible())
            about = top;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowIcon().cacheKey(), icon.cacheKey());
    QImage shown;
    // Takes the image of the last label in About that shows a pixmap.
    for (const QLabel *label : about->findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            shown = label->pixmap().toImage();
    // The image shown has to equal the icon drawn at 96 pixels.
    EXPECT_EQ(shown, icon.pixmap(96, 96).toImage()) << "About shows the program's icon";
}

} // namespace

#include "ApplicationIdentityTest.moc"
