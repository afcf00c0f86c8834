#pragma once

#include <QString>

class BrowserController;
class BrowserDefinitionActions;

// Which of the browser pane's commands are enabled: without a browser only the pane's own; else what
// the browser can do now, the commands on the selected object while one is selected outside management
// mode, truncating and dropping as the definitions allow. Commands it does not know are enabled.
class BrowserCommandRules
{
public:
    static bool enabled(const QString &action, const BrowserController *browser,
                        const BrowserDefinitionActions *definitions);
};
