#include "ihex_decoder.hpp"
