/*
 * The column types that fields, parameters and datasets are declared with.
 */
#pragma once

enum class TFieldType { ftUnknown, ftString, ftFloat, ftInteger, ftDateTime, ftBoolean, ftBlob };
