/*
 * Joins a worker's name, a phrase chosen by started, and the reason in full-width brackets.
 */
#include "platform/PageWords.h"

namespace platform {

std::string workerFailureText(std::string_view worker, bool started, std::string_view reason)
{
    std::string text(worker);
    text += started ? " で失敗しました（" : " を起動できませんでした（";
    text += reason;
    text += "）";
    return text;
}

}
