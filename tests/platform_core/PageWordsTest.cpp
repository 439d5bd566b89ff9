#include "platform/PageWords.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using platform::workerFailureText;

// What the page says of a failed worker: its name, whether it never started, and the reason in
// full-width brackets, the browser's own reason or one of the page's.
TEST(PageWords, AWorkersFailureNamesTheWorkerAndTheReason)
{
    struct Case
    {
        std::string_view worker;
        bool started;
        std::string_view reason;
        std::string expected;
    };
    const Case cases[] = {
        { platform::SEARCH_WORKER_NAME, false, "Script error.",
            "検索ワーカー を起動できませんでした（Script error.）" },
        { platform::COMPUTE_WORKER_NAME, true, "RangeError: x", "計算ワーカー で失敗しました（RangeError: x）" },
        { platform::BUILD_WORKER_NAME, false, platform::WORKER_SCRIPT_NOT_LOADED,
            "作成ワーカー を起動できませんでした（スクリプトを読み込めませんでした）" },
        { platform::SHOP_WORKER_NAME, true, platform::WORKER_STOPPED,
            "ショップワーカー で失敗しました（停止しました）" },
        { platform::SHOP_WORKER_NAME, true, "", "ショップワーカー で失敗しました（）" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(workerFailureText(c.worker, c.started, c.reason), c.expected);
    }
}
