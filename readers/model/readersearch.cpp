/*
 * Runs the readers' find-next loop, asking through AskConfirm whether to wrap around once the
 * candidates run out.
 */
#include "readersearch.h"

#include "common/model/messages.h"

QString SearchFinishedQuestion()
{
    return QStringLiteral("Поиск завершен. Начать сначала?");
}

int FindNextWithQuestion(int count, int start, const std::function<bool(int position)> &matches)
{
    if (count <= 0)
        return -1;
    // A negative start begins at 0. Only Yes restarts the search; No or Cancel returns -1.
    int from = qMax(start, 0);
    for (bool restarted = false;; restarted = true) {
        for (int pos = from; pos < count; ++pos)
            if (matches(pos))
                return pos;
        if (restarted)
            return -1;
        if (AskConfirm(SearchFinishedQuestion(), MB_Yes | MB_No | MB_Cancel) != MB_Yes)
            return -1;
        from = 0;
    }
}
