/*
 * Builds the seven preference panes, each a new unparented widget handed to the caller, from
 * controls that the given PreferenceControls binds to preference keys. Each pane is a form from
 * form(), filled group by group with group(). The helpers under(), line(), stack() and noted()
 * wrap several controls into one widget, so a group row can hold them as one field. A setting
 * whose change needs more than the write gets the action the caller passes in. Indented controls
 * and colour swatches keep in step with their check box through its toggles and the controls'
 * reloaded signal.
 */
#include "app/PreferencesPanes.h"

#include "app/PreferenceColorButton.h"
#include "app/PreferenceControls.h"
#include "platform/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

namespace
{

// Translates in the "preferences" context, the same one every QT_TRANSLATE_NOOP mark in this file
// names: group labels, notes and swatch titles are only marked where they are written, and are
// translated when they pass through here.
QString text(const char *source)
{
    return QCoreApplication::translate("preferences", source);
}

// A pane: a form whose labels stand right-aligned in one column, each level with the first control
// of its group.
QFormLayout *form(QWidget *pane, const char *objectName)
{
    pane->setObjectName(objectName);
    auto *layout = new QFormLayout(pane);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields keep their size hint instead of stretching to the pane's width, and rows never wrap,
    // so every label stays beside its control in the right-aligned column.
    layout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    layout->setContentsMargins(28, 20, 28, 20);
    layout->setVerticalSpacing(6);
    return layout;
}

// A group of controls under one label, set off from the group before it.
void group(QFormLayout *layout, const char *label, std::initializer_list<QWidget *> controls)
{
    // A spacer added with addItem takes a row of its own, so rowCount is zero only before the
    // pane's first group, which gets no gap above it.
    if (layout->rowCount() > 0)
        layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    QString title = text(label);
    for (QWidget *control : controls) {
        layout->addRow(title, control);
        // Only the first control carries the label; clearing it leaves later rows with an empty
        // label cell, so a group of three check boxes shows its title once, beside the first.
        title.clear();
    }
}

// Controls that matter only while the box is on: set in under it, and disabled while it is off.
QWidget *under(PreferenceControls &controls, QCheckBox *box, QWidget *control)
{
    auto *indented = new QWidget;
    auto *layout = new QHBoxLayout(indented);
    // The 22-pixel left margin sets the control in under the box's title; noted() moves a check
    // box's note in by the same amount.
    layout->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(control);
    // The wrapper's enabled state follows the box on each toggle and on each reloaded signal of
    // the controls; with the wrapper as context, both connections end when it is destroyed.
    const auto follow = [box, indented] { indented->setEnabled(box->isChecked()); };
    QObject::connect(box, &QCheckBox::toggled, indented, follow);
    QObject::connect(&controls, &PreferenceControls::reloaded, indented, follow);
    return indented;
}

// Controls and texts on one line.
QWidget *line(std::initializer_list<QWidget *> controls)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // No margins, so a row of words and controls lines up with the plain controls in the field
    // column.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        layout->addWidget(control);
    return row;
}

// A bare piece of text inside a line, such as the "Keep" and "statements" that read around a spin
// box.
QLabel *words(const char *source)
{
    return new QLabel(text(source));
}

// Controls one above the other, as one.
QWidget *stack(std::initializer_list<QWidget *> controls)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // A spacing of 6 matches the form's vertical spacing, so stacked controls sit as far apart as
    // separate rows.
    layout->setSpacing(6);
    for (QWidget *control : controls)
        layout->addWidget(control);
    return column;
}

// A control with a small note under it that says when a change takes effect.
QWidget *noted(QWidget *control, const char *note)
{
    auto *both = new QWidget;
    auto *layout = new QVBoxLayout(both);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(control);
    auto *words = new QLabel(text(note));
    words->setObjectName(QStringLiteral("note"));
    QFont small = words->font();
    // The note is 0.85 of the label's own size: a 10-point font gives an 8.5-point note. The
    // placeholder-text role gives it the palette's placeholder colour.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    words->setFont(small);
    words->setForegroundRole(QPalette::PlaceholderText);
    // A check box's note stands under its title, not its box.
    if (qobject_cast<QCheckBox *>(control))
        words->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(words);
    return both;
}

// Notes shared by several controls; they are only marked here and are translated when noted()
// passes them through text().
const char *const newTabs = QT_TRANSLATE_NOOP("preferences", "Applies to new tabs");
const char *const nextConnection = QT_TRANSLATE_NOOP("preferences", "Applies to the next connection");
const char *const nextStart = QT_TRANSLATE_NOOP("preferences", "Applies when Vorn starts next");

} // namespace

QWidget *PreferencesPanes::general(PreferenceControls &controls)
{
    auto *pane = new QWidget;
    // No action is passed to any control here, so these settings do nothing beyond being written
    // when changed.
    QFormLayout *layout = form(pane, "generalPreferences");
    // Vorn looks for no updates: the desktop's packages bring them.
    group(layout, QT_TRANSLATE_NOOP("preferences", "Startup:"),
          {controls.checkBox(PreferenceKey::startWithBrowserPanel,
                             text("Show the browser panel in new windows")),
           controls.checkBox(PreferenceKey::startWithInfoPanel, text("Show the info panel in new windows"))});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Query history:"),
          {line({words("Keep"), controls.spinBox(PreferenceKey::recallCount, 1, 100000),
                 words("statements")})});
    group(
        layout, QT_TRANSLATE_NOOP("preferences", "Activity viewer:"),
        {controls.checkBox(PreferenceKey::activity_viewer_show_inactive, text("Show inactive activities"))});
    return pane;
}

QWidget *PreferencesPanes::browser(PreferenceControls &controls)
{
    auto *pane = new QWidget;
    QFormLayout *layout = form(pane, "browserPreferences");
    // Kept in a variable because under() needs the box itself; wrapping it in noted() changes only
    // how it is shown, and the same box still enables the count below.
    QCheckBox *recent =
        controls.checkBox(PreferenceKey::browser_recent_enabled, text("Show recently used elements"));
    group(layout, QT_TRANSLATE_NOOP("preferences", "Recent elements:"),
          {noted(recent, nextConnection),
           under(controls, recent,
                 line({words("Remember"), controls.spinBox(PreferenceKey::browser_recent_count, 1, 100),
                       words("elements")}))});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Favourites:"),
          {noted(controls.checkBox(PreferenceKey::browser_favourite_enabled, text("Show favourites")),
                 nextConnection),
           controls.checkBox(PreferenceKey::browser_skip_favourite_keyboard_navigation,
                             text("Skip favourites when moving with the keyboard"))});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Recycle bin:"),
          {controls.checkBox(PreferenceKey::recycleBinSupport,
                             text("Use the recycle bin where the database has one"))});
    return pane;
}

QWidget *PreferencesPanes::tabs(PreferenceControls &controls, const Action &tabRefresh)
{
    auto *pane = new QWidget;
    QFormLayout *layout = form(pane, "tabPreferences");
    // The tab-bar and colour-label boxes pass tabRefresh so open tabs are laid out and redrawn.
    // The title choice and the three new-tab boxes pass none: the title applies to new tabs, and
    // the group's label says the same of the last three.
    group(layout, QT_TRANSLATE_NOOP("preferences", "Tab bar:"),
          {controls.checkBox(PreferenceKey::alwaysShowTabbar, text("Always show the tab bar"), tabRefresh),
           controls.checkBox(PreferenceKey::collapseSingleTab, text("Collapse a single tab"), tabRefresh)});
    // A tab's own title is chosen in its context menu; this is what new tabs start with.
    group(layout, QT_TRANSLATE_NOOP("preferences", "Tab titles:"),
          {noted(controls.choice(PreferenceKey::defaultTabTitle,
                                 {text("Name of the selected element"), text("Name of the document"),
                                  text("Name of the connection")}),
                 newTabs)});
    // Kept so under() can disable the whole-tab option while colour labels are off.
    QCheckBox *labels =
        controls.checkBox(PreferenceKey::showColorLabelTabs, text("Show colour labels on tabs"), tabRefresh);
    group(layout, QT_TRANSLATE_NOOP("preferences", "Colour labels:"),
          {labels, under(controls, labels,
                         controls.checkBox(PreferenceKey::showColorLabelTabsWide,
                                           text("Colour the whole tab"), tabRefresh))});
    group(
        layout, QT_TRANSLATE_NOOP("preferences", "New tabs:"),
        {controls.checkBox(PreferenceKey::selectCreatedTabs, text("Select new tabs")),
         controls.checkBox(PreferenceKey::openDocumentInTab,
                           text("Open documents in a tab of the front window")),
         controls.checkBox(PreferenceKey::tabDuplicateSQL, text("Copy the SQL text into a duplicated tab"))});
    return pane;
}

QWidget *PreferencesPanes::sqlEditor(PreferenceControls &controls, const Action &sqlRefresh,
                                     const Action &reset)
{
    auto *pane = new QWidget;
    QFormLayout *layout = form(pane, "sqlPreferences");
    // Every control in this pane passes sqlRefresh. The pane holds twelve settings: the start box,
    // the font size, two editing boxes, the colouring box and seven swatches. That is the same
    // count that Restore Defaults writes back.
    group(layout, QT_TRANSLATE_NOOP("preferences", "Startup:"),
          {controls.checkBox(PreferenceKey::startWithSqlEditor, text("Show the SQL editor in new windows"),
                             sqlRefresh)});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Font size:"),
          {line({controls.spinBox(PreferenceKey::syntaxFontSize, 6, 72, sqlRefresh), words("points")})});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Editing:"),
          {controls.checkBox(PreferenceKey::syntaxFindBraces, text("Highlight matching braces"), sqlRefresh),
           controls.checkBox(PreferenceKey::syntaxAutoComplete, text("Suggest completions while typing"),
                             sqlRefresh)});
    QCheckBox *colouring =
        controls.checkBox(PreferenceKey::performSyntaxColoring, text("Colour the SQL syntax"), sqlRefresh);
    group(layout, QT_TRANSLATE_NOOP("preferences", "Colouring:"), {colouring});

    // Without colouring all text has the text colour; parameters and the active statement are marked
    // all the same.
    const struct {
        const QString &key;
        const char *title;
        // True only for the four syntax-class colours, which follow the colouring box; the other
        // three swatches stay enabled.
        bool syntaxColour;
    } swatches[] = {
        {PreferenceKey::syntaxNormalColor, QT_TRANSLATE_NOOP("preferences", "Text:"), false},
        {PreferenceKey::syntaxReservedColor, QT_TRANSLATE_NOOP("preferences", "Reserved words:"), true},
        {PreferenceKey::syntaxContextColor, QT_TRANSLATE_NOOP("preferences", "Context words:"), true},
        {PreferenceKey::syntaxLiteralColor, QT_TRANSLATE_NOOP("preferences", "Literals:"), true},
        {PreferenceKey::syntaxCommentColor, QT_TRANSLATE_NOOP("preferences", "Comments:"), true},
        {PreferenceKey::syntaxParameterColor, QT_TRANSLATE_NOOP("preferences", "Parameters:"), false},
        {PreferenceKey::syntaxActiveHintColor, QT_TRANSLATE_NOOP("preferences", "Active statement:"), false},
    };
    // A smaller gap than group()'s 10 pixels keeps the swatch rows close to the colouring box they
    // belong with.
    layout->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    for (const auto &swatch : swatches) {
        QString title = text(swatch.title);
        // chopped(1) drops the title's last character for the button's own text: "Literals:" gives
        // "Literals", while the form row keeps the colon.
        PreferenceColorButton *button = controls.colorButton(swatch.key, title.chopped(1), sqlRefresh);
        // Added directly rather than through group(), so each swatch gets its own label and no
        // spacer comes between swatches.
        layout->addRow(title, button);
        if (!swatch.syntaxColour)
            continue;
        // The same pattern as under(), applied to the button itself: it follows each toggle and
        // reload, and the button as context ends both connections.
        const auto follow = [colouring, button] { button->setEnabled(colouring->isChecked()); };
        QObject::connect(colouring, &QCheckBox::toggled, button, follow);
        QObject::connect(&controls, &PreferenceControls::reloaded, button, follow);
    }

    auto *restore = new QPushButton(text("Restore Defaults"));
    restore->setObjectName("resetDefaultSqlPreferences");
    // The lambda holds its own copy of reset, so it does not depend on the caller's reference
    // outliving this function.
    QObject::connect(restore, &QPushButton::clicked, restore, [reset] { reset(); });
    layout->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // An empty label puts the button in the field column, under the swatches.
    layout->addRow(QString(), restore);
    return pane;
}

QWidget *PreferencesPanes::resultset(PreferenceControls &controls, const Action &dateFormatUpdate)
{
    auto *pane = new QWidget;
    QFormLayout *layout = form(pane, "resultsetPreferences");
    // An editable choice: the three patterns are suggestions and any other can be typed.
    // dateFormatUpdate is its action, so a change also updates the platform's pattern.
    QComboBox *format = controls.editableText(
        PreferenceKey::timestampDataFormat,
        {"dd-MM-yyyy HH:mm:ss.S", "MM/dd/yyyy HH:mm:ss.S", "yyyy-MM-dd HH:mm:ss.S"}, dateFormatUpdate);
    // The longest suggestion, "dd-MM-yyyy HH:mm:ss.S", has 21 characters; a minimum of 22 leaves
    // room for it with one to spare.
    format->setMinimumContentsLength(22);
    group(layout, QT_TRANSLATE_NOOP("preferences", "Timestamp format:"),
          {noted(stack({format, controls.checkBox(PreferenceKey::timestampRoundMidnight,
                                                  text("Show timestamps at midnight as dates only"))}),
                 newTabs)});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Rows:"),
          {noted(line({words("Fetch"), controls.spinBox(PreferenceKey::numberOfResultSetRows, 1, 100000000),
                       words("rows at a time")}),
                 newTabs),
           controls.checkBox(PreferenceKey::resultSetScroll, text("Scroll to new rows"))});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Quick filters:"),
          {noted(stack({controls.checkBox(PreferenceKey::quickFilterUseLike, text("Match text with LIKE")),
                        controls.checkBox(PreferenceKey::quickFilterUseLikeMatchOnNumeric,
                                          text("Match numbers with LIKE too"))}),
                 newTabs)});
    return pane;
}

QWidget *PreferencesPanes::connections(PreferenceControls &controls)
{
    auto *pane = new QWidget;
    QFormLayout *layout = form(pane, "connectionPreferences");
    group(layout, QT_TRANSLATE_NOOP("preferences", "Connecting:"),
          {controls.checkBox(PreferenceKey::timeOutWhileConnecting,
                             text("Give up connecting after 20 seconds")),
           noted(controls.checkBox(PreferenceKey::keepConnectionAlive, text("Keep connections alive")),
                 nextConnection)});
    // Kept so both sub-boxes can follow it; each under() call makes its own wrapper with its own
    // pair of connections.
    QCheckBox *background =
        controls.checkBox(PreferenceKey::allowBackgroundConnections, text("Allow background connections"));
    group(layout, QT_TRANSLATE_NOOP("preferences", "Background:"),
          {background,
           under(controls, background,
                 noted(controls.checkBox(PreferenceKey::allowBackgroundConnectionsConnection,
                                         text("To check whether connections are still alive")),
                       nextStart)),
           under(controls, background,
                 controls.checkBox(PreferenceKey::allowBackgroundConnectionsInfoInspector,
                                   text("To fill the info column")))});
    group(
        layout, QT_TRANSLATE_NOOP("preferences", "Oracle:"),
        {noted(controls.checkBox(PreferenceKey::oracleIndexHints, text("Use index hints")), nextConnection)});
    return pane;
}

QWidget *PreferencesPanes::printing(PreferenceControls &controls)
{
    auto *pane = new QWidget;
    QFormLayout *layout = form(pane, "printingPreferences");
    // Printing takes no action either; the four print parts form one group and the statement cut
    // another.
    group(layout, QT_TRANSLATE_NOOP("preferences", "Print:"),
          {controls.checkBox(PreferenceKey::print_header, text("Document header")),
           controls.checkBox(PreferenceKey::print_column_header, text("Column headers")),
           controls.checkBox(PreferenceKey::print_footer, text("Page footer")),
           controls.checkBox(PreferenceKey::print_alternaterows, text("Alternating row colours"))});
    group(layout, QT_TRANSLATE_NOOP("preferences", "Statements:"),
          {controls.checkBox(PreferenceKey::print_trunc_query, text("Cut statements after eight lines"))});
    return pane;
}
