#pragma once  // expect: lies in no folder of the layering
