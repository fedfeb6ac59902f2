#include "atualizador/remote/FormEncoding.h"

#include <gtest/gtest.h>

using atualizador::remote::formEncode;

namespace {

TEST(FormEncodingTest, Values) {
    EXPECT_EQ(formEncode("sistema/lib"), "sistema%2Flib");
    EXPECT_EQ(formEncode("sistema/lib/a b.jar"), "sistema%2Flib%2Fa+b.jar");
    EXPECT_EQ(formEncode("AZaz09.-*_"), "AZaz09.-*_");
    EXPECT_EQ(formEncode("~+&=?%#"), "%7E%2B%26%3D%3F%25%23");
    EXPECT_EQ(formEncode("a\xC3\xA7\xC3\xA3o"), "a%C3%A7%C3%A3o");
    EXPECT_EQ(formEncode(""), "");
}

}  // namespace
