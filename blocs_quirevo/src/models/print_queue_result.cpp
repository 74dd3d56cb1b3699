/*
 * Prints both queues, keeping an absent list apart from an empty one: tasksText() passes nullopt
 * on for the first and a list text without items for the second.
 */
#include "print_queue_result.h"

#include "common/text_form.h"

namespace quirevo {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> tasksText(const std::optional<PrintQueueTaskList>& tasks) {
    if (!tasks) {
        return std::nullopt;
    }
    QStringList items;
    for (const PrintQueueTask& task : *tasks) {
        items.append(task.toString());
    }
    return listText(items);
}

} // namespace

QString PrintQueueResult::toString() const {
    return TextMap().text(u"incoming", tasksText(incoming)).text(u"processing", tasksText(processing)).toString();
}

} // namespace quirevo
