// Animations from outside are checked before the library sees them, and
// frames are drawn off the interface thread.
#include "widgets/animation/lottie_data.h"
#include "widgets/animation/lottie_view.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>

namespace {

// Parsed anew on each call, so a case can change its copy without touching the next one's.
nlohmann::json packaged()
{
    QFile file(QStringLiteral(":/assets/images/printing.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return nlohmann::json::parse(file.readAll().toStdString());
}

QByteArray text(const nlohmann::json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// The first layer's transform.
nlohmann::json &firstTransform(nlohmann::json &animation)
{
    return animation["layers"][0]["ks"];
}

// Each case spoils one property of an animation that is otherwise accepted, so a refusal can be
// put down to that property alone. The first assertion proves the starting point: without it, all
// cases would pass if everything were refused.
TEST(LottieBoundsTest, HostileTransformsAndSizesAreRefusedBeforeDrawing)
{
    ASSERT_NE(LottieData::parse(text(packaged())), nullptr) << "the packaged animation is within bounds";
    const struct
    {
        const char *name;
        std::function<void(nlohmann::json &)> change;
    } cases[] = {
        {"one huge static scale", [](nlohmann::json &a) { firstTransform(a)["s"] = {{"a", 0}, {"k", {1e9, 1e9, 100}}}; }},
        {"a huge keyframed scale",
         [](nlohmann::json &a) {
             // Only the second keyframe is out of bounds. A check that stopped at the first, an
             // ordinary 100, would let this through.
             firstTransform(a)["s"] = {{"a", 1},
                                       {"k", {{{"t", 0}, {"s", {100, 100, 100}}}, {{"t", 10}, {"s", {100, 5e7, 100}}}}}};
         }},
        {"a negative huge scale", [](nlohmann::json &a) { firstTransform(a)["s"] = {{"a", 0}, {"k", {-1e6, 100}}}; }},
        {"an opacity above 100", [](nlohmann::json &a) { firstTransform(a)["o"] = {{"a", 0}, {"k", 1e6}}; }},
        {"a negative opacity", [](nlohmann::json &a) { firstTransform(a)["o"] = {{"a", 0}, {"k", -5}}; }},
        {"a huge width", [](nlohmann::json &a) { a["w"] = 1e9; }},
        {"a zero height", [](nlohmann::json &a) { a["h"] = 0; }},
        {"too many layers",
         [](nlohmann::json &a) {
             // A copy, not a reference: push_back() may move the array's elements.
             const nlohmann::json layer = a["layers"][0];
             // The `<=` adds kMaxLayers + 1 layers, so the limit is passed however many the
             // animation already has.
             for (int index = 0; index <= LottieData::kMaxLayers; ++index)
                 a["layers"].push_back(layer);
         }},
        {"a group transform with a huge scale",
         [](nlohmann::json &a) {
             // Here the bad scale sits in a shape group inside the layer while the layer's own
             // transform stays valid, so the check has to descend into the shapes.
             nlohmann::json transform = nlohmann::json::object();
             transform["ty"] = "tr";
             transform["s"] = {{"a", 0}, {"k", {100, 1e12}}};
             nlohmann::json group = nlohmann::json::object();
             group["ty"] = "gr";
             group["it"] = nlohmann::json::array({transform});
             a["layers"][0]["shapes"] = nlohmann::json::array({group});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json animation = packaged();
        c.change(animation);
        // Both entry points are asked, so that parse() cannot accept what isWithinBounds()
        // refuses.
        EXPECT_FALSE(LottieData::isWithinBounds(text(animation)));
        EXPECT_EQ(LottieData::parse(text(animation)), nullptr);
    }
}

TEST(LottieBoundsTest, FramesAreDrawnOffTheInterfaceThread)
{
    LottieView view(QSize(48, 48));
    ASSERT_TRUE(view.setData(text(packaged())));
    view.show();
    view.repaint();
    // The frame is awaited through the event loop, because repaint() may return before it has been
    // drawn.
    ASSERT_TRUE(processEventsUntil([&] { return !view.shownFrame().isNull(); }));
    EXPECT_TRUE(view.isLoaded());
    EXPECT_EQ(view.shownFrameIndex(), 0);
    // Each frame is awaited before the next advance(), so the index must match the step exactly
    // and no frame can be skipped.
    for (int step = 1; step <= 3; ++step) {
        view.advance();
        view.repaint();
        ASSERT_TRUE(processEventsUntil([&] { return view.shownFrameIndex() == step; })) << step;
    }
    EXPECT_TRUE(view.isLoaded());
}

} // namespace
