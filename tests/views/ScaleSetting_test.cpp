#include "atualizador/views/ScaleSetting.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace atualizador::views;

namespace {

TEST(ScaleSettingTest, SettingTextsAndTheirFactors) {
    struct Case {
        const char* text;
        std::optional<double> factor;
    } cases[] = {{"1.5", 1.5},   {"2", 2.0},          {"150%", 1.5},        {"1.25x", 1.25},
                 {"144dpi", 1.5}, {"0", std::nullopt}, {"-2", std::nullopt}, {"abc", std::nullopt},
                 {"", std::nullopt}, {"1.5 ", std::nullopt}, {"%", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ScaleSetting::parseFactor(c.text), c.factor) << c.text;
}

TEST(ScaleSettingTest, NumberText) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{2.0, "2.0"},       {1.5, "1.5"},     {0.0, "0.0"},      {-0.0, "-0.0"},     {0.001, "0.001"},
                 {0.0001, "1.0E-4"}, {1e7, "1.0E7"},   {9999999.0, "9999999.0"}, {1.25e10, "1.25E10"},
                 {0.1, "0.1"},       {-2.5, "-2.5"},   {123.456, "123.456"}, {1.0 / 3, "0.3333333333333333"}};
    for (const Case& c : cases) EXPECT_EQ(ScaleSetting::numberText(c.value), c.text) << c.value;
    EXPECT_EQ(ScaleSetting::numberText(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(ScaleSetting::numberText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

}  // namespace
