/*
 * Checks the variant value type: conversion between text, numbers and flags, value semantics of
 * nested containers, and access as the wrong type. The conversion table runs each value through
 * all four getters, while the other tests reach into containers through their references.
 */
#include "engine/core/Variant.h"

#include <gtest/gtest.h>

using engine::Variant;
using engine::VariantMap;
using engine::VariantVector;

TEST(Variant, ConvertsBetweenTextAndNumbers) {
    struct Case {
        Variant value;
        std::string text;
        int integer;
        double real;
        bool flag;
    };
    // Text is read as a number as far as it parses, so "12x" gives 12 and "x" gives 0. The flag
    // does not follow the integer: 0.5 truncates to 0 yet is true, and "x" is true although it
    // counts as 0.
    const Case cases[] = {
        {Variant(), "", 0, 0.0, false},
        {Variant(true), "true", 1, 1.0, true},
        {Variant(42), "42", 42, 42.0, true},
        {Variant(0.5), "0.5", 0, 0.5, true},
        {Variant(2.5f), "2.5", 2, 2.5, true},
        {Variant("17"), "17", 17, 17.0, true},
        {Variant("12x"), "12x", 12, 12.0, true},
        {Variant("x"), "x", 0, 0.0, true},
        {Variant("0"), "0", 0, 0.0, false},
        {Variant("false"), "false", 0, 0.0, false},
        {Variant("-3.25"), "-3.25", -3, -3.25, true},
        {Variant(VariantVector{Variant(1)}), "", 0, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.asString(), c.text);
        EXPECT_EQ(c.value.asInt(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.real);
        EXPECT_EQ(c.value.asBool(), c.flag);
    }
}

TEST(Variant, ContainersCopyDeeply) {
    VariantMap inner{{"n", Variant(1)}};
    Variant original(VariantMap{{"list", Variant(VariantVector{Variant(inner), Variant("a")})}});
    Variant copy = original;
    // The write goes three containers deep inside the copy; if any level were shared, the original
    // would read 2 as well.
    copy.asMap()["list"].asVector()[0].asMap()["n"] = Variant(2);

    EXPECT_EQ(original.asMap().at("list").asVector()[0].asMap().at("n").asInt(), 1);
    EXPECT_EQ(copy.asMap().at("list").asVector()[0].asMap().at("n").asInt(), 2);
    EXPECT_FALSE(original == copy);
    copy.asMap()["list"].asVector()[0].asMap()["n"] = Variant(1);
    EXPECT_TRUE(original == copy);
}

TEST(Variant, WrongTypeAccessGivesEmptyContainers) {
    const Variant text("abc");
    EXPECT_TRUE(text.asVector().empty());
    EXPECT_TRUE(text.asMap().empty());

    Variant value(3);
    // Non-const access converts: the 3 is dropped for an empty vector, and the push lands in the
    // variant itself. The const access above leaves its value alone and just reads as empty.
    value.asVector().push_back(Variant("x"));
    EXPECT_EQ(value.getType(), Variant::Type::Vector);
    EXPECT_EQ(value.asVector().size(), 1u);
}
