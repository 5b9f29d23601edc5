// Whether the kept factor still fits the context's basis matrix after basis loads and
// edits.  The record holds the basis list the factor fits (each position's variable and
// the sign of its column); a change is bracketed by a begin and an end call, and the
// factor fits again exactly when the list comes back to the record (a basis loaded
// back, a row type changed back).
#pragma once

struct SimplexWork;

// Around a basis load: the whole list is compared with the record afterwards.
void spx_factor_load_begin(SimplexWork *work);
void spx_factor_load_end(SimplexWork *work);

// Around a change of the sign of variable b's column (nothing when b is nonbasic), or
// of the variable at b's basis position: a pivot brackets the exchange with the begin
// call on the leaving variable and the end call on the entering one.  The begin call
// returns what the end call takes.
int spx_factor_sign_begin(SimplexWork *work, int b);
void spx_factor_sign_end(SimplexWork *work, int b, int matchedBefore);

// After a basis update of the factor: a record made before it describes another factor.
void spx_factor_updated(SimplexWork *work);
