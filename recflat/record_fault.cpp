#include "record_fault.hpp"
