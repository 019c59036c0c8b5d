// WebKit's text fields hold at most this many characters: a longer value is
// cut at the first keystroke, and the cut value would be stored. Counted in
// UTF-16 units, which are never fewer than the characters WebKit counts.
export const TEXT_FIELD_CAP = 524_288;

export const fitsTextField = (text: string) => text.length <= TEXT_FIELD_CAP;
