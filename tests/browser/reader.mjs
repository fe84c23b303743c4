// The public site as a reader uses it, on a demo instance: an article page,
// its click and review counts, a review sent with its form, the search.
//   node reader.mjs BASE_URL SCREENSHOT_FOLDER
import { check, runSteps } from './harness.mjs';

const kArticle = '/news/20261201/091500.htm';
const kTitle = 'City council approves the new library';
// Unique to the run, so that the review page shows this review alone.
const kReview = `The reading room by the river is a fine idea ${Date.now().toString(36)}`;

// The article page shows its view count and its review count from the scripts.
async function articlePage(t) {
  const { page } = t;
  await page.goto(t.url(kArticle));
  check((await page.locator('h1').innerText()) === kTitle, 'not the article page');
  const meta = await page.locator('small').first().innerText();
  check(/Read \d+ times/.test(meta), `no view count: ${meta}`);
  const reviews = await page.locator('a', { hasText: 'Reviews (' }).innerText();
  t.state.reviewsBefore = Number(reviews.match(/\d+/)[0]);
}

// A review sent with the article page's form shows on its review page.
async function sendReview(t) {
  const { page } = t;
  await page.locator('input[name=ReviewName]').fill('Reader <Ann>');
  await page.locator('textarea[name=ReviewContent]').fill(kReview);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Send' }).click()]);
  check(/\/qx-091500-\d+\.htm$/.test(page.url()), `not a review page: ${page.url()}`);
  const item = page.locator('li', { hasText: kReview });
  check((await item.count()) === 1, 'the review is not on the review page');
  check((await item.locator('b').innerText()) === 'Reader <Ann>', 'the name is not shown as typed');
}

// Back on the article, the review count has grown by one.
async function reviewCounted(t) {
  const { page } = t;
  await page.goto(t.url(kArticle));
  const reviews = await page.locator('a', { hasText: 'Reviews (' }).innerText();
  check(Number(reviews.match(/\d+/)[0]) === t.state.reviewsBefore + 1, `the count reads ${reviews}`);
}

// The search box finds the article by part of a word, with the word marked.
async function search(t) {
  const { page } = t;
  await page.locator('input[name=keyword]').fill('librar');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Search' }).click()]);
  const result = page.getByRole('link', { name: kTitle });
  check((await result.count()) === 1, 'the article is not found');
  check((await page.locator('mark').first().innerText()).toLowerCase() === 'librar', 'no word marked');
}

const steps = [articlePage, sendReview, reviewCounted, search];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
