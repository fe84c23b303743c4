/*
 * Hands out the whole stylesheet as a view of one string literal, so nothing is allocated and the
 * view stays valid for the life of the program. The rules take nearly all their colours from
 * custom properties set on `:root`; the dark scheme redefines just those properties, and the rules
 * below follow without a second copy. A colour added for one scheme therefore needs its
 * counterpart in the other. Layout starts as a single column, and `min-width` queries add columns
 * as the screen widens. The class names are the ones the page templates write, so renaming one
 * here means renaming it there.
 */
#include "app/demo_style.h"

namespace orvo::app {

// Colours are chosen for at least 4.5:1 against their background in both
// schemes; no web fonts, so that the first paint waits for nothing.
std::string_view demo_stylesheet() {
  // The raw string ends at the first `)css"`, so the rules may hold quotes and brackets freely but
  // not that sequence. Sizes in `clamp` grow with the screen between two limits: with a 16 px
  // root, `h1` is 20.8 + 7.2 = 28 px on a 360 px phone, exactly its minimum, and stops at 41.6 px
  // on wide ones. The front page's main column is at most 76 - 2 - 20 - 2 = 52rem, which fits
  // three 15rem cards with their 1.25rem gaps. The search label is clipped rather than
  // undisplayed, so that screen readers still announce it.
  return R"css(:root {
  color-scheme: light dark;
  --paper: #fbfaf7; --ink: #1c1c1c; --muted: #595959; --rule: #d6d3cc;
  --link: #0b4a86; --accent: #a3161a; --panel: #f1eee6; --on-accent: #ffffff;
  --serif: Georgia, "Times New Roman", serif;
  --sans: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
}
@media (prefers-color-scheme: dark) {
  :root {
    --paper: #121212; --ink: #ececec; --muted: #b5b5b5; --rule: #3a3a3a;
    --link: #8cc2ff; --accent: #ff968c; --panel: #1d1d1d; --on-accent: #121212;
  }
}
*, *::before, *::after { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body { margin: 0; background: var(--paper); color: var(--ink); font: 1rem/1.55 var(--sans); }
img { display: block; max-width: 100%; height: auto; background: var(--panel); }
a { color: var(--link); text-underline-offset: 0.15em; }
a:hover { color: var(--accent); }
a:focus-visible, button:focus-visible, input:focus-visible, textarea:focus-visible {
  outline: 3px solid var(--accent); outline-offset: 2px;
}
h1, h2, h3 { font-family: var(--serif); line-height: 1.2; margin: 0 0 0.5rem; }
h1 { font-size: clamp(1.75rem, 1.3rem + 2vw, 2.6rem); }
h2 { font-size: 1.35rem; }
h3 { font-size: 1.1rem; }
h2 a, h3 a, .headline a, .kicker a, .brand { text-decoration: none; }
h2 a:hover, h3 a:hover, .headline a:hover { text-decoration: underline; }
.wrap { max-width: 76rem; margin: 0 auto; padding: 0 1rem; }
.skip { position: absolute; left: -100vw; top: 0; padding: 0.5rem 1rem; background: var(--ink);
  color: var(--paper); }
.skip:focus { left: 0; }

.masthead { border-bottom: 3px double var(--rule); margin-bottom: 1.25rem; padding: 1rem 0 0.5rem; }
.masthead .wrap { display: grid; gap: 0.5rem; }
.brand { font: 700 clamp(2rem, 1.5rem + 2.5vw, 3.2rem)/1 var(--serif); color: var(--ink);
  margin: 0; letter-spacing: -0.01em; }
.motto { margin: 0; color: var(--muted); font-size: 0.9rem; }
.masthead nav ul { list-style: none; margin: 0; padding: 0.25rem 0; display: flex; flex-wrap: wrap;
  gap: 0 1.25rem; border-top: 1px solid var(--rule); }
.masthead nav a { display: inline-block; padding: 0.5rem 0; font-weight: 600; text-decoration: none;
  color: var(--ink); }
.masthead nav a[aria-current] { color: var(--accent); border-bottom: 2px solid var(--accent); }
.search { display: flex; flex-wrap: wrap; align-items: center; gap: 0.5rem; }
.search label { position: absolute; width: 1px; height: 1px; overflow: hidden;
  clip: rect(0 0 0 0); white-space: nowrap; }
input, textarea, button { font: inherit; color: inherit; }
input, textarea { background: var(--paper); border: 1px solid var(--muted); border-radius: 4px;
  padding: 0.5rem 0.6rem; }
.search input { flex: 1 1 12rem; min-width: 0; }
button { background: var(--accent); color: var(--on-accent); border: 0; border-radius: 4px;
  padding: 0.55rem 1.1rem; font-weight: 600; cursor: pointer; }
@media (min-width: 56rem) {
  .masthead .wrap { grid-template-columns: 1fr auto; align-items: end; }
  .masthead nav { grid-column: 1 / -1; }
  .motto { grid-row: 2; }
  .search { grid-row: 1; grid-column: 2; }
}

.kicker { margin: 0 0 0.2rem; font-size: 0.8rem; font-weight: 700; letter-spacing: 0.06em;
  text-transform: uppercase; }
.kicker a { color: var(--accent); }
.summary { margin: 0.25rem 0; }
.meta, .byline, .tags, figcaption { color: var(--muted); font-size: 0.875rem; margin: 0.25rem 0; }
.more { margin: 1.5rem 0; }

.front { display: grid; gap: 2rem; }
@media (min-width: 64rem) { .front { grid-template-columns: minmax(0, 1fr) 20rem; } }
.lead-story { margin-bottom: 1.5rem; }
.lead { display: grid; gap: 1rem; padding-bottom: 1.5rem; border-bottom: 1px solid var(--rule); }
.lead h2 { font-size: clamp(1.6rem, 1.2rem + 1.8vw, 2.4rem); }
.lead .summary { font: 1.15rem/1.5 var(--serif); }
@media (min-width: 48rem) { .lead { grid-template-columns: 3fr 2fr; align-items: start; } }
.section { margin: 2rem 0; padding-top: 0.75rem; border-top: 2px solid var(--ink); }
.cards { display: grid; gap: 1.25rem; grid-template-columns: repeat(auto-fill, minmax(15rem, 1fr)); }
.card img { margin-bottom: 0.5rem; border-radius: 2px; }
@media (max-width: 40rem) {
  .cards .card { display: grid; grid-template-columns: 8rem minmax(0, 1fr); column-gap: 0.75rem; }
  .cards .card img { grid-row: 1 / span 3; margin: 0.2rem 0 0; }
  .cards .card h3, .cards .card p { grid-column: 2; }
}
.lead-story .card { max-width: 48rem; }
.lead-story .card h2 { font-size: clamp(1.5rem, 1.2rem + 1.4vw, 2.1rem); }
.stories-list, .review-list, .related ul { list-style: none; margin: 0; padding: 0; }
.stories-list li, .review-list li { padding: 0.9rem 0; border-bottom: 1px solid var(--rule); }
.headline { margin: 0; font: 700 1.15rem/1.3 var(--serif); }
.side { display: grid; gap: 1.5rem; align-content: start; }
.box { background: var(--panel); padding: 1rem 1.25rem; border-top: 3px solid var(--accent); }
.ranked { margin: 0; padding-left: 1.5rem; }
.ranked li { padding: 0.35rem 0; }
.topic-box a { font-weight: 600; }

.crumbs p { margin: 0 0 1rem; color: var(--muted); font-size: 0.875rem; }
.story { max-width: 42rem; margin: 0 auto; }
.standfirst { font: 1.25rem/1.45 var(--serif); margin: 0.5rem 0; }
.byline { padding: 0.5rem 0; border-top: 1px solid var(--rule); border-bottom: 1px solid var(--rule); }
.body { font: 1.125rem/1.7 var(--serif); margin: 1.25rem 0; }
.body figure { margin: 0 0 1.25rem; }
.body figcaption { font-family: var(--sans); margin-top: 0.4rem; }
.related, .reviews { max-width: 42rem; margin: 2rem auto; padding-top: 1rem;
  border-top: 2px solid var(--ink); }
.related li { padding: 0.4rem 0; }
.related time { display: block; color: var(--muted); font-size: 0.875rem; }
.body img { width: 100%; }
.field { display: grid; gap: 0.25rem; margin: 0.75rem 0; }
.field label { font-weight: 600; }
textarea { width: 100%; }
.pager { display: flex; flex-wrap: wrap; gap: 1rem; margin: 1.5rem 0; }
.pager a, .pager b { display: inline-block; padding: 0.4rem 0.2rem; }
mark { background: #ffe58a; color: #1c1c1c; }

.site-foot { margin-top: 3rem; padding: 1.5rem 0; border-top: 3px double var(--rule);
  color: var(--muted); font-size: 0.875rem; }
)css";
}

}  // namespace orvo::app
