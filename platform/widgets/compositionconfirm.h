#pragma once
// The input method's composition, followed in the whole application: a command started from a
// control that takes no focus (a click on it leaves the field focused, so nothing ends the
// composition), one that ends a window, or the program's own end of an edit first puts the word
// being converted into the field it was typed in; and a late copy of a word already committed,
// which some methods send, is dropped. The toolkit's own number fields take the full-width
// digits a method commits. UI thread only.

#include "halfwidthnumber.h"

class QWidget;

// Installs the application's watch (the programs do at their start; a second call does
// nothing). From then on the input method's late copy of a word it already committed is dropped
// wherever it arrives: after `ConfirmComposition`, and after a move of the focus ended the
// composition (some methods commit the word shown at the toolkit's asking and again later, once
// their engine is reset, into whatever has the focus by that time), and after a click inside the
// field of a composition (the toolkit asks the method to commit there). A composition the user
// emptied (its pre-edit deleted or cancelled) is not committed afterwards by a method that kept its
// last text. A number field of the
// toolkit's dialogs (a spin box, a field taking integers or decimals) gets the digits, point and
// minus sign a method commits in full width as their ASCII forms.
void InstallCompositionWatch();

// The composition under way committed into its field: the input method is asked to commit it;
// one it keeps is dropped from it (reset) and committed as it was shown. An input method showing
// the composition in a window of its own sends no pre-edit: only it can commit that one.
void ConfirmComposition();

// A text field of a form, read by its dialog: what a method commits in full width arrives in it as
// the field stores it (a number's digits, point and minus sign, a date's separators too, a code's
// every ASCII form), as in the toolkit's number fields; an editable list box's line too. AsTyped
// takes a mark back.
void MarkHalfWidthField(QWidget* field, rz::HalfWidthForm form);
// A field that takes a number, a year or a date.
void MarkNumberField(QWidget* field);
