// Text that a user, a file or a folder name supplies, set into a plain string
// beside the page's own words (a select's option, the window title, a message
// box), where no <bdi> element can hold it. A right-to-left name, or one
// holding direction controls, would otherwise pull the words around it out of
// place: "(shared)" drawn before the name, or reversed with it.

const FSI = '\u2068'; // first strong isolate: the text takes its own direction
const PDI = '\u2069'; // pop directional isolate
const ISOLATE_OPENERS = '\u2066\u2067\u2068';

// Characters that can change how text around them is ordered: right-to-left
// scripts (Hebrew to NKo and their presentation forms, the right-to-left
// planes beyond) and the direction controls themselves.
const NEEDS_ISOLATION =
  /[\p{Bidi_Control}\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

// The text between a first-strong isolate and its end. Left-to-right text
// without direction controls cannot move its neighbours and comes back
// unchanged. The isolate holds whatever the text opens or closes: a closer
// without an opener in the text meets an opener added for it, and every
// opener the text leaves open is closed before the isolate ends (an end
// also ends every embedding or override opened inside it).
export function isolate(text: string): string {
  if (!NEEDS_ISOLATION.test(text)) return text;
  let open = 0;
  let strayClosers = 0;
  for (const char of text) {
    if (ISOLATE_OPENERS.includes(char)) open++;
    else if (char === PDI) {
      if (open > 0) open--;
      else strayClosers++;
    }
  }
  return FSI.repeat(1 + strayClosers) + text + PDI.repeat(1 + open);
}
