// Brazilian phone-number normalisation: whatever shape the device sent, one canonical digit string
// (DDD + subscriber) that serves as de-duplication key, status line and alert URL.
#pragma once

#include <string>
#include <string_view>

namespace tocaviso {

// Raw caller number (any characters) and the shop's default DDD (empty or two digits) to the
// normalised national number of 8 to 11 digits, or "" when the text is not a phone number (nine
// digits that do not begin with 9 are none: no Brazilian number has that shape).
std::string normalizar(std::string_view numero, std::string_view ddd);

// Whether a digit string is a full national number: 10 or 11 digits, a valid DDD, a mobile's 9 as
// the third digit of 11; in strict mode a landline's third digit must be 2 to 5.
bool telefoneBR(std::string_view candidato, bool estrito);

}  // namespace tocaviso
