// The one entry point of the Qt Test programs: DRILL_TEST_MAIN(Application, TestClass) makes the
// application object, runs the test class's slots and returns their status.
#pragma once

#include <QTest>

#include <functional>
#include <optional>

namespace testmain {

// What a program may do around its test run; a step that returns a status ends the program
// with it (77: skipped), without running the tests.
struct Steps
{
    // Before the application object exists: a mode this program is started in by its own tests.
    std::function<std::optional<int>(int argc, char **argv)> beforeApplication = {};
    // Once it exists: a check that what the tests need is there.
    std::function<std::optional<int>(int argc, char **argv)> beforeTests = {};
};

template <typename Application, typename Test>
int run(int argc, char **argv, const Steps &steps = {})
{
    if (steps.beforeApplication) {
        if (const std::optional<int> status = steps.beforeApplication(argc, argv))
            return *status;
    }
    Application application(argc, argv);
    if (steps.beforeTests) {
        if (const std::optional<int> status = steps.beforeTests(argc, argv))
            return *status;
    }
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

} // namespace testmain

// DRILL_TEST_MAIN(Application, Test[, steps]): main() for a program of Qt Test slots.
#define DRILL_TEST_MAIN(Application, Test, ...)                                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        return testmain::run<Application, Test>(argc, argv __VA_OPT__(, ) __VA_ARGS__);            \
    }
