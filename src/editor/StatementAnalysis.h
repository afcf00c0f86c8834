#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ConnectedController;

// Explains one statement on the background runner under the root's lease: its plan, or that the
// database lacks the plan table it keeps plans in. Once the table was found it is not asked for
// again until the connection changes. Public operations belong to the main thread.
class StatementAnalysis
{
public:
    struct Outcome {
        bool missingPlanTable = false;
        // Per step {"info": fields, "children": steps}; nothing when the explain failed.
        std::optional<QVariantMap> plan;
    };
    using Finished = std::function<void(const Outcome &outcome)>;

    explicit StatementAnalysis(ConnectedController &connection);

    // Explains the statement (a "?" for each parameter, parameters its values in order, as a run
    // sends them) on the runner; finished runs on the main thread while the connection's controller
    // lives. False, with nothing started, when the root was not granted.
    bool start(const QString &statement, const QVariantList &parameters, Finished finished);

    bool planTableAvailable() const { return *planTableAvailable_; }
    void setPlanTableAvailable(bool available) { *planTableAvailable_ = available; }

private:
    ConnectedController &connection_;
    // Set by an explain's worker once the plan table is found.
    std::shared_ptr<std::atomic<bool>> planTableAvailable_ = std::make_shared<std::atomic<bool>>(false);
};
