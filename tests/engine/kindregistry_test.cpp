// TKindRegistry: entries found by an object's exact class, and AsKind refusing an object of another class.
#include "engine/kindregistry.h"

#include <gtest/gtest.h>

#include <string>

namespace sonvale {
namespace {

struct TShape {
  virtual ~TShape() = default;
};
struct TCircle : TShape {};
struct TSquare : TShape {};
struct TRoundedSquare : TSquare {};

TEST(KindRegistry, FindsTheEntryOfTheObjectsExactClass) {
  TKindRegistry<TShape, std::string> names;
  names.Add<TCircle>("circle");
  names.Add<TSquare>("box");
  names.Add<TSquare>("square");  // replaces
  const TCircle circle;
  const TSquare square;
  const TRoundedSquare rounded;
  const TShape& asShape = square;

  ASSERT_NE(names.Find(circle), nullptr);
  EXPECT_EQ(*names.Find(circle), "circle");
  ASSERT_NE(names.Find(asShape), nullptr);
  EXPECT_EQ(*names.Find(asShape), "square");
  EXPECT_EQ(names.Find<TSquare>(), names.Find(asShape));
  EXPECT_EQ(names.Size(), 2u);
  // A subclass is a kind of its own: without an entry it is missing, not served as its base.
  EXPECT_EQ(names.Find(rounded), nullptr);
  EXPECT_EQ(names.Find(TShape()), nullptr);
}

TEST(KindRegistry, AsKindTakesOnlyTheExactClass) {
  TSquare square;
  TRoundedSquare rounded;
  TShape& shape = square;
  EXPECT_EQ(&AsKind<TSquare>(shape), &square);
  EXPECT_THROW(AsKind<TCircle>(shape), std::logic_error);
  TShape& roundedShape = rounded;
  EXPECT_THROW(AsKind<TSquare>(roundedShape), std::logic_error);
}

}  // namespace
}  // namespace sonvale
