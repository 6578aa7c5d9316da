#pragma once

/** The side of the working picture's box in the tests' products and controllers. Their pictures
    are small, and a box of the shipped product's size (1500) would paint every preview at about
    1500 pixels where a few hundred show the same, many times over in a suite. A test of the
    product's own working picture sets the side it looks at.
*/
namespace TestWorkingBox
{
    inline constexpr float side = 400.0f;
}
