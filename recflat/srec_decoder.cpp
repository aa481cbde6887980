#include "srec_decoder.hpp"
